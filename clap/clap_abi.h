// The CLAP binary interface as hosts and plug-ins share it: versions, the
// entry record, the plug-in factory and descriptor, the plug-in and host
// records, the process call and its buffers, the events, and the extensions
// Keldarro speaks (audio ports, parameters, state, latency, tail). Plain
// declarations in C-compatible layout; hosts and plug-ins alike include this.
#pragma once

#include <cstddef>
#include <cstdint>

// Every function of the interface, in both directions, is cdecl. Only 32-bit
// Windows has another convention that could be a compiler's default, so the
// attribute is spelled out there and is harmless on 64-bit Windows.
#if defined(_WIN32) || defined(__CYGWIN__)
#define CLAP_ABI __cdecl
#else
#define CLAP_ABI
#endif

// The one exported name of a plug-in library is a data object.
#if defined(_WIN32) || defined(__CYGWIN__)
#define CLAP_EXPORT __attribute__((dllexport))
#else
// Keeps the symbol exported even when the library is compiled with hidden visibility as its
// default.
#define CLAP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

using clap_id = std::uint32_t;
// The all-ones value is reserved to mean "no id", so no port or parameter may use it as its own.
constexpr clap_id CLAP_INVALID_ID = UINT32_MAX;

// The size counts the terminating null, so a name holds at most 255 bytes of text; portInfo passes
// CLAP_NAME_SIZE - 1 as its copy limit for that reason.
constexpr std::size_t CLAP_NAME_SIZE = 256;
constexpr std::size_t CLAP_PATH_SIZE = 1024;

// ---- versions -------------------------------------------------------------

struct clap_version_t {
  std::uint32_t major;
  std::uint32_t minor;
  std::uint32_t revision;
};

// The interface revision these declarations describe.
constexpr std::uint32_t CLAP_VERSION_MAJOR = 1;
constexpr std::uint32_t CLAP_VERSION_MINOR = 2;
constexpr std::uint32_t CLAP_VERSION_REVISION = 10;
// Both the exported entry and the plug-in descriptor carry this value, so a change to the numbers
// above shows in both at once.
constexpr clap_version_t CLAP_VERSION = {CLAP_VERSION_MAJOR, CLAP_VERSION_MINOR, CLAP_VERSION_REVISION};

// Every 1.x is compatible with every other; 0.x were development versions.
constexpr bool clap_version_is_compatible(clap_version_t v) { return v.major >= 1; }

// ---- the entry --------------------------------------------------------------

struct clap_plugin_entry_t {
  // The version comes first here, in the descriptor and in the host record, so a reader can check
  // it at offset 0 before relying on the fields behind it.
  clap_version_t clap_version;
  bool(CLAP_ABI* init)(const char* plugin_path);
  void(CLAP_ABI* deinit)();
  // The result is untyped: the caller casts it to the record that belongs to the identifier it
  // asked for, and null means that the identifier is unknown.
  const void*(CLAP_ABI* get_factory)(const char* factory_id);
};

// Hosts look the entry up by this text, so it must stay equal to the name of the exported object,
// which C linkage keeps unmangled.
constexpr const char CLAP_ENTRY_SYMBOL[] = "clap_entry";

// ---- the plug-in factory and the descriptor ----------------------------------

constexpr const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

// kDescriptor fills this record by position, and most of its fields are const char*. Swapping two
// of them would still compile and would put the texts in the wrong places.
struct clap_plugin_descriptor_t {
  clap_version_t clap_version;
  const char* id;
  const char* name;
  const char* vendor;
  const char* url;
  const char* manual_url;
  const char* support_url;
  const char* version;
  const char* description;
  const char* const* features;  // ended by a null entry
};

// Hosts compare the features by their text, so the spelling is part of the interface.
constexpr const char CLAP_PLUGIN_FEATURE_AUDIO_EFFECT[] = "audio-effect";
constexpr const char CLAP_PLUGIN_FEATURE_FILTER[] = "filter";
constexpr const char CLAP_PLUGIN_FEATURE_DISTORTION[] = "distortion";
constexpr const char CLAP_PLUGIN_FEATURE_STEREO[] = "stereo";

// The factory's signatures below need these names before the records are defined; pointers to
// incomplete types are enough there.
struct clap_host_t;
struct clap_plugin_t;

struct clap_plugin_factory_t {
  std::uint32_t(CLAP_ABI* get_plugin_count)(const clap_plugin_factory_t* factory);
  const clap_plugin_descriptor_t*(CLAP_ABI* get_plugin_descriptor)(const clap_plugin_factory_t* factory,
                                                                  std::uint32_t index);
  // Null reports failure, as for an unknown identifier or an incompatible host. A record that is
  // returned belongs to the host until it calls that record's own destroy.
  const clap_plugin_t*(CLAP_ABI* create_plugin)(const clap_plugin_factory_t* factory, const clap_host_t* host,
                                               const char* plugin_id);
};

// ---- events -------------------------------------------------------------------

constexpr std::uint16_t CLAP_CORE_EVENT_SPACE_ID = 0;

// The common start of each event. A reader gets a pointer to this header and may cast it to a full
// event only after checking both space_id and type, since type numbers have meaning only within
// their space.
struct clap_event_header_t {
  std::uint32_t size;  // the whole event, header included
  std::uint32_t time;  // frame offset within the block
  std::uint16_t space_id;
  std::uint16_t type;
  std::uint32_t flags;
};

// The numbers travel in the header's type field between separately built binaries, so existing
// ones must not be renumbered. The 16-bit underlying type matches that field.
enum : std::uint16_t {
  CLAP_EVENT_NOTE_ON = 0,
  CLAP_EVENT_NOTE_OFF = 1,
  CLAP_EVENT_NOTE_CHOKE = 2,
  CLAP_EVENT_NOTE_END = 3,
  CLAP_EVENT_NOTE_EXPRESSION = 4,
  CLAP_EVENT_PARAM_VALUE = 5,
  CLAP_EVENT_PARAM_MOD = 6,
  CLAP_EVENT_PARAM_GESTURE_BEGIN = 7,
  CLAP_EVENT_PARAM_GESTURE_END = 8,
  CLAP_EVENT_TRANSPORT = 9,
  CLAP_EVENT_MIDI = 10,
  CLAP_EVENT_MIDI_SYSEX = 11,
  CLAP_EVENT_MIDI2 = 12,
};

// These are bits for the header's flags field and may be combined.
enum : std::uint32_t {
  CLAP_EVENT_IS_LIVE = 1u << 0,
  CLAP_EVENT_DONT_RECORD = 1u << 1,
};

struct clap_event_param_value_t {
  // The header must stay the first member: the event lists hand out header pointers, and the cast
  // to this type relies on both sharing one address.
  clap_event_header_t header;
  clap_id param_id;
  // The pointer the plug-in gave in clap_param_info_t, handed back to save a lookup by id. It may
  // be null, so param_id remains the dependable key.
  void* cookie;
  // This field and the three after it narrow the event to a note, port, channel or key; -1 in one
  // of them matches anything.
  std::int32_t note_id;
  std::int16_t port_index;
  std::int16_t channel;
  std::int16_t key;
  double value;
};

// Laid out like the value event, but amount is an offset added to the parameter's value and does
// not replace it.
struct clap_event_param_mod_t {
  clap_event_header_t header;
  clap_id param_id;
  void* cookie;
  std::int32_t note_id;
  std::int16_t port_index;
  std::int16_t channel;
  std::int16_t key;
  double amount;
};

// The functions take the list itself as their first argument, so the implementer can reach its own
// data through ctx. Valid indexes run from 0 to size - 1.
struct clap_input_events_t {
  void* ctx;
  std::uint32_t(CLAP_ABI* size)(const clap_input_events_t* list);
  const clap_event_header_t*(CLAP_ABI* get)(const clap_input_events_t* list, std::uint32_t index);
};

struct clap_output_events_t {
  void* ctx;
  // False means that the event was not taken, for instance because the list is full, so the result
  // needs checking.
  bool(CLAP_ABI* try_push)(const clap_output_events_t* list, const clap_event_header_t* event);
};

// ---- processing ---------------------------------------------------------------

struct clap_event_transport_t;  // Keldarro does not read the transport

// Samples are reached as data32[channel][frame] or data64[channel][frame]. The host fills in the
// pointer for the width in use, so a reader must find out which one is set before following it.
struct clap_audio_buffer_t {
  float** data32;
  double** data64;
  std::uint32_t channel_count;
  std::uint32_t latency;
  // Bit n marks channel n as holding a single value for the whole block. It is a hint, and the
  // samples are still filled in.
  std::uint64_t constant_mask;
};

struct clap_process_t {
  // Signed, because -1 says that the host has no steady time to offer.
  std::int64_t steady_time;
  std::uint32_t frames_count;
  const clap_event_transport_t* transport;
  // Const covers only the buffer records, not the samples they point to. With ports declared as an
  // in-place pair, an input and an output may share the same memory, so writing an output frame
  // can overwrite the input frame at that position.
  const clap_audio_buffer_t* audio_inputs;
  clap_audio_buffer_t* audio_outputs;
  std::uint32_t audio_inputs_count;
  std::uint32_t audio_outputs_count;
  const clap_input_events_t* in_events;
  const clap_output_events_t* out_events;
};

using clap_process_status = std::int32_t;
// Zero is the error, so the status must not be tested like a success flag. processBlock returns
// CLAP_PROCESS_ERROR when it finds no instance.
enum : clap_process_status {
  CLAP_PROCESS_ERROR = 0,
  CLAP_PROCESS_CONTINUE = 1,
  CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
  CLAP_PROCESS_TAIL = 3,
  CLAP_PROCESS_SLEEP = 4,
};

// ---- the plug-in instance and the host -------------------------------------------

struct clap_plugin_t {
  const clap_plugin_descriptor_t* desc;
  // Belongs to the plug-in. KeldarroClap stores its own address here and KeldarroClap::of reads it
  // back in the callbacks, so it must stay unchanged until destroy.
  void* plugin_data;
  // An instance goes through init, activate, start_processing and any number of process calls,
  // then stop_processing, deactivate and destroy.
  bool(CLAP_ABI* init)(const clap_plugin_t* plugin);
  void(CLAP_ABI* destroy)(const clap_plugin_t* plugin);
  bool(CLAP_ABI* activate)(const clap_plugin_t* plugin, double sample_rate, std::uint32_t min_frames_count,
                           std::uint32_t max_frames_count);
  void(CLAP_ABI* deactivate)(const clap_plugin_t* plugin);
  bool(CLAP_ABI* start_processing)(const clap_plugin_t* plugin);
  void(CLAP_ABI* stop_processing)(const clap_plugin_t* plugin);
  void(CLAP_ABI* reset)(const clap_plugin_t* plugin);
  clap_process_status(CLAP_ABI* process)(const clap_plugin_t* plugin, const clap_process_t* process);
  // The untyped counterpart of the entry's get_factory: the identifier decides which table the
  // pointer is cast to, and null means that the extension is not supported.
  const void*(CLAP_ABI* get_extension)(const clap_plugin_t* plugin, const char* id);
  void(CLAP_ABI* on_main_thread)(const clap_plugin_t* plugin);
};

struct clap_host_t {
  // createPlugin tests this before it creates anything and refuses a host whose major version is
  // 0.
  clap_version_t clap_version;
  void* host_data;
  const char* name;
  const char* vendor;
  const char* url;
  const char* version;
  // The same lookup in the other direction: the plug-in asks for host tables such as
  // clap_host_params_t and must be ready for null.
  const void*(CLAP_ABI* get_extension)(const clap_host_t* host, const char* extension_id);
  void(CLAP_ABI* request_restart)(const clap_host_t* host);
  void(CLAP_ABI* request_process)(const clap_host_t* host);
  void(CLAP_ABI* request_callback)(const clap_host_t* host);
};

// ---- extension: audio ports ----------------------------------------------------------

constexpr const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
constexpr const char CLAP_PORT_MONO[] = "mono";
constexpr const char CLAP_PORT_STEREO[] = "stereo";

// Flags for clap_audio_port_info_t. Keldarro's ports combine the first, second and fourth, 1 + 2 +
// 8 = 11.
enum : std::uint32_t {
  CLAP_AUDIO_PORT_IS_MAIN = 1u << 0,
  CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1u << 1,
  CLAP_AUDIO_PORT_PREFERS_64BITS = 1u << 2,
  CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1u << 3,
};

struct clap_audio_port_info_t {
  clap_id id;
  // The text is stored inside the record, so the plug-in writes into the caller's memory and must
  // stay within the array. port_type, by contrast, is a pointer to text that the plug-in keeps
  // alive.
  char name[CLAP_NAME_SIZE];
  std::uint32_t flags;
  std::uint32_t channel_count;
  const char* port_type;
  clap_id in_place_pair;
};

struct clap_plugin_audio_ports_t {
  // Inputs and outputs are counted and indexed separately, so index 0 exists on each side and
  // is_input tells the two apart.
  std::uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin, bool is_input);
  bool(CLAP_ABI* get)(const clap_plugin_t* plugin, std::uint32_t index, bool is_input,
                      clap_audio_port_info_t* info);
};

// ---- extension: parameters ------------------------------------------------------------

constexpr const char CLAP_EXT_PARAMS[] = "clap.params";

// Bits 5 to 9 cover automation and bits 10 to 14 modulation; in both groups the first bit is the
// general permission and the other four extend it per note id, key, channel and port.
enum : std::uint32_t {
  CLAP_PARAM_IS_STEPPED = 1u << 0,
  CLAP_PARAM_IS_PERIODIC = 1u << 1,
  CLAP_PARAM_IS_HIDDEN = 1u << 2,
  CLAP_PARAM_IS_READONLY = 1u << 3,
  CLAP_PARAM_IS_BYPASS = 1u << 4,
  CLAP_PARAM_IS_AUTOMATABLE = 1u << 5,
  CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1u << 6,
  CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1u << 7,
  CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1u << 8,
  CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1u << 9,
  CLAP_PARAM_IS_MODULATABLE = 1u << 10,
  CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1u << 11,
  CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1u << 12,
  CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1u << 13,
  CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1u << 14,
  CLAP_PARAM_REQUIRES_PROCESS = 1u << 15,
  CLAP_PARAM_IS_ENUM = 1u << 16,
};

enum : std::uint32_t {
  CLAP_PARAM_RESCAN_VALUES = 1u << 0,
  CLAP_PARAM_RESCAN_TEXT = 1u << 1,
  CLAP_PARAM_RESCAN_INFO = 1u << 2,
  CLAP_PARAM_RESCAN_ALL = 1u << 3,
};

enum : std::uint32_t {
  CLAP_PARAM_CLEAR_ALL = 1u << 0,
  CLAP_PARAM_CLEAR_AUTOMATIONS = 1u << 1,
  CLAP_PARAM_CLEAR_MODULATIONS = 1u << 2,
};

struct clap_param_info_t {
  // Saved projects and automation refer to this id, so it has to stay the same between versions,
  // while the index used to list the parameters may change.
  clap_id id;
  std::uint32_t flags;
  void* cookie;
  char name[CLAP_NAME_SIZE];
  char module[CLAP_PATH_SIZE];
  double min_value;
  double max_value;
  double default_value;
};

struct clap_plugin_params_t {
  std::uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin);
  // Only this function takes an index, from 0 to count - 1; the functions after it that name a
  // parameter take its id.
  bool(CLAP_ABI* get_info)(const clap_plugin_t* plugin, std::uint32_t param_index, clap_param_info_t* info);
  bool(CLAP_ABI* get_value)(const clap_plugin_t* plugin, clap_id param_id, double* out_value);
  // The caller owns the buffer, and its capacity includes the terminating null, so a capacity of
  // 16 leaves room for 15 bytes of text.
  bool(CLAP_ABI* value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value, char* out_buffer,
                                std::uint32_t out_buffer_capacity);
  bool(CLAP_ABI* text_to_value)(const clap_plugin_t* plugin, clap_id param_id, const char* param_value_text,
                                double* out_value);
  // Carries parameter events in and out when no process call is there to do it.
  void(CLAP_ABI* flush)(const clap_plugin_t* plugin, const clap_input_events_t* in,
                        const clap_output_events_t* out);
};

struct clap_host_params_t {
  void(CLAP_ABI* rescan)(const clap_host_t* host, std::uint32_t flags);
  void(CLAP_ABI* clear)(const clap_host_t* host, clap_id param_id, std::uint32_t flags);
  void(CLAP_ABI* request_flush)(const clap_host_t* host);
};

// ---- extension: state -------------------------------------------------------------------

constexpr const char CLAP_EXT_STATE[] = "clap.state";

// ctx is for the stream's implementer; the plug-in passes the stream itself back and leaves ctx
// alone.
struct clap_ostream_t {
  void* ctx;
  // The number of bytes taken (possibly fewer than asked), or -1 on error.
  std::int64_t(CLAP_ABI* write)(const clap_ostream_t* stream, const void* buffer, std::uint64_t size);
};

// A short read is not the end of the data. The reader repeats the call until it has what it needs,
// gets 0, or gets -1.
struct clap_istream_t {
  void* ctx;
  // The number of bytes delivered (possibly fewer than asked), 0 at the end, -1 on error.
  std::int64_t(CLAP_ABI* read)(const clap_istream_t* stream, void* buffer, std::uint64_t size);
};

struct clap_plugin_state_t {
  bool(CLAP_ABI* save)(const clap_plugin_t* plugin, const clap_ostream_t* stream);
  bool(CLAP_ABI* load)(const clap_plugin_t* plugin, const clap_istream_t* stream);
};

struct clap_host_state_t {
  // Tells the host that the saved state no longer matches the instance, so the project needs
  // saving.
  void(CLAP_ABI* mark_dirty)(const clap_host_t* host);
};

// ---- extensions: latency and tail ------------------------------------------------------------

constexpr const char CLAP_EXT_LATENCY[] = "clap.latency";
constexpr const char CLAP_EXT_TAIL[] = "clap.tail";

struct clap_plugin_latency_t {
  // The answer is in frames, so the same delay in seconds gives a different number at another
  // sample rate.
  std::uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
};

struct clap_plugin_tail_t {
  std::uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
};

}  // extern "C"

// ---- layout checks -----------------------------------------------------------------------------
// The records must match the interface on every target: 64-bit (Linux and
// Windows alike), 32-bit Windows (8-byte alignment of double and 64-bit
// integers) and 32-bit Linux (4-byte alignment of them).
namespace clap_layout {
#if UINTPTR_MAX > 0xFFFFFFFFu
// Pointer width decides, not the operating system, because the records consist mainly of pointers.
constexpr bool k64 = true;
#else
constexpr bool k64 = false;
#endif
#if defined(_WIN32)
constexpr bool kWide64BitAlignment = true;  // Win32 aligns 8-byte scalars to 8
#else
// Outside Windows the alignment of 8-byte scalars is taken to follow the pointer width: 8 on
// 64-bit targets, 4 on 32-bit ones.
constexpr bool kWide64BitAlignment = k64;
#endif
// Chooses the expected number for the target being compiled. pick(56, 48, 44) is 56 on 64-bit
// targets, 48 on 32-bit Windows and 44 on 32-bit Linux.
constexpr std::size_t pick(std::size_t bits64, std::size_t win32, std::size_t linux32) {
  return k64 ? bits64 : (kWide64BitAlignment ? win32 : linux32);
}
}  // namespace clap_layout

// bool is passed and returned across the interface, so both sides must agree on one byte.
static_assert(sizeof(bool) == 1);
static_assert(sizeof(clap_version_t) == 12);
// On 64-bit targets the 12-byte version is padded to 16 before three 8-byte pointers, giving 40.
// With 4-byte pointers there is no padding: 12 + 12 = 24.
static_assert(sizeof(clap_plugin_entry_t) == clap_layout::pick(40, 24, 24));
static_assert(offsetof(clap_plugin_entry_t, init) == clap_layout::pick(16, 12, 12));
static_assert(offsetof(clap_plugin_entry_t, get_factory) == clap_layout::pick(32, 20, 20));
static_assert(sizeof(clap_plugin_factory_t) == clap_layout::pick(24, 12, 12));
static_assert(sizeof(clap_plugin_descriptor_t) == clap_layout::pick(88, 48, 48));
static_assert(offsetof(clap_plugin_descriptor_t, id) == clap_layout::pick(16, 12, 12));
static_assert(offsetof(clap_plugin_descriptor_t, features) == clap_layout::pick(80, 44, 44));
// Twelve pointers and nothing else, so 96 or 48 bytes. process is the tenth, at 9 * 8 = 72 or 9 *
// 4 = 36; a function inserted ahead of it would shift it and stop the build here.
static_assert(sizeof(clap_plugin_t) == clap_layout::pick(96, 48, 48));
static_assert(offsetof(clap_plugin_t, process) == clap_layout::pick(72, 36, 36));
static_assert(offsetof(clap_plugin_t, on_main_thread) == clap_layout::pick(88, 44, 44));
static_assert(sizeof(clap_host_t) == clap_layout::pick(88, 48, 48));
static_assert(offsetof(clap_host_t, host_data) == clap_layout::pick(16, 12, 12));
static_assert(offsetof(clap_host_t, get_extension) == clap_layout::pick(56, 32, 32));
static_assert(sizeof(clap_process_t) == clap_layout::pick(64, 40, 40));
static_assert(offsetof(clap_process_t, transport) == clap_layout::pick(16, 12, 12));
static_assert(offsetof(clap_process_t, in_events) == clap_layout::pick(48, 32, 32));
// The 32-bit targets agree because the four 4-byte fields end at 16, already a multiple of 8, so
// constant_mask needs no padding on either.
static_assert(sizeof(clap_audio_buffer_t) == clap_layout::pick(32, 24, 24));
static_assert(offsetof(clap_audio_buffer_t, constant_mask) == clap_layout::pick(24, 16, 16));
static_assert(sizeof(clap_event_header_t) == 16);
static_assert(offsetof(clap_event_header_t, type) == 10);
// The 32-bit targets differ here: key ends at offset 34, and value then starts at 40 with 8-byte
// alignment but at 36 with 4-byte alignment.
static_assert(sizeof(clap_event_param_value_t) == clap_layout::pick(56, 48, 44));
static_assert(offsetof(clap_event_param_value_t, cookie) == clap_layout::pick(24, 20, 20));
static_assert(offsetof(clap_event_param_value_t, key) == clap_layout::pick(40, 32, 32));
static_assert(offsetof(clap_event_param_value_t, value) == clap_layout::pick(48, 40, 36));
static_assert(sizeof(clap_event_param_mod_t) == sizeof(clap_event_param_value_t));
static_assert(sizeof(clap_input_events_t) == clap_layout::pick(24, 12, 12));
static_assert(sizeof(clap_output_events_t) == clap_layout::pick(16, 8, 8));
static_assert(sizeof(clap_audio_port_info_t) == clap_layout::pick(288, 276, 276));
// The same on all targets, since only the 4-byte id and the 256 name bytes come before it.
static_assert(offsetof(clap_audio_port_info_t, flags) == 260);
static_assert(offsetof(clap_audio_port_info_t, port_type) == clap_layout::pick(272, 268, 268));
static_assert(offsetof(clap_audio_port_info_t, in_place_pair) == clap_layout::pick(280, 272, 272));
static_assert(sizeof(clap_plugin_audio_ports_t) == clap_layout::pick(16, 8, 8));
// The two text arrays end at 1296 on 64-bit targets and at 1292 on 32-bit ones. Windows pads the
// latter to 1296 for the doubles, so only 32-bit Linux is 4 bytes shorter.
static_assert(sizeof(clap_param_info_t) == clap_layout::pick(1320, 1320, 1316));
static_assert(offsetof(clap_param_info_t, name) == clap_layout::pick(16, 12, 12));
static_assert(offsetof(clap_param_info_t, module) == clap_layout::pick(272, 268, 268));
static_assert(offsetof(clap_param_info_t, min_value) == clap_layout::pick(1296, 1296, 1292));
static_assert(offsetof(clap_param_info_t, default_value) == clap_layout::pick(1312, 1312, 1308));
static_assert(sizeof(clap_plugin_params_t) == clap_layout::pick(48, 24, 24));
static_assert(offsetof(clap_plugin_params_t, flush) == clap_layout::pick(40, 20, 20));
static_assert(sizeof(clap_host_params_t) == clap_layout::pick(24, 12, 12));
static_assert(sizeof(clap_ostream_t) == clap_layout::pick(16, 8, 8));
static_assert(sizeof(clap_istream_t) == clap_layout::pick(16, 8, 8));
static_assert(sizeof(clap_plugin_state_t) == clap_layout::pick(16, 8, 8));
