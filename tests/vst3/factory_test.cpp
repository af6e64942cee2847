// The module as a host's scanner meets it: the factory's levels, its infos,
// instance creation, and the module description beside the binaries.
#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "vst3_fixture.h"

namespace keldarro::testing {
namespace {

std::string text16(const char16* s, std::size_t units) {
  std::string out;
  for (std::size_t i = 0; i < units && s[i] != 0; ++i) out += s[i] < 0x80 ? static_cast<char>(s[i]) : '?';
  return out;
}

// Every level of the factory is the one object, and its references balance.
TEST(Factory, AnswersItsThreeLevelsAndNothingElse) {
  IPluginFactory* factory = module().factory();
  const struct {
    const Uid& iid;
    bool answered;
  } cases[] = {{kIidFUnknown, true},          {kIidIPluginFactory, true}, {kIidIPluginFactory2, true},
               {kIidIPluginFactory3, true},   {kIidIComponent, false},    {kIidIEditController, false},
               {kIidIPluginBase, false}};
  for (const auto& c : cases) {
    void* obj = reinterpret_cast<void*>(1);
    const tresult result = factory->queryInterface(c.iid.data(), &obj);
    if (c.answered) {
      EXPECT_EQ(result, kResultOk);
      EXPECT_EQ(obj, static_cast<void*>(factory));
      static_cast<FUnknown*>(obj)->release();
    } else {
      EXPECT_EQ(result, kNoInterface);
      EXPECT_EQ(obj, nullptr);
    }
  }
  EXPECT_EQ(factory->queryInterface(kIidIPluginFactory.data(), nullptr), kInvalidArgument);
  // The module holds two references (the entry call's and the second level's).
  const uint32 held = factory->addRef();
  EXPECT_EQ(factory->release(), held - 1);
}

TEST(Factory, InfosAgreeAtEveryLevel) {
  IPluginFactory* factory = module().factory();
  PFactoryInfo fi;
  std::memset(&fi, 0x55, sizeof fi);
  ASSERT_EQ(factory->getFactoryInfo(&fi), kResultOk);
  EXPECT_STREQ(fi.vendor, "Quillfen");
  EXPECT_EQ(fi.flags, kFactoryFlagUnicode);
  ASSERT_EQ(factory->countClasses(), 1);

  PClassInfo c1;
  std::memset(&c1, 0x55, sizeof c1);
  ASSERT_EQ(factory->getClassInfo(0, &c1), kResultOk);
  EXPECT_STREQ(c1.category, "Audio Module Class");
  EXPECT_STREQ(c1.name, "Keldarro");
  EXPECT_EQ(c1.cardinality, kManyInstances);

  auto* f3 = query<IPluginFactory3>(factory);
  ASSERT_NE(f3, nullptr);
  PClassInfo2 c2;
  std::memset(&c2, 0x55, sizeof c2);
  ASSERT_EQ(f3->getClassInfo2(0, &c2), kResultOk);
  EXPECT_EQ(std::memcmp(c2.cid, c1.cid, 16), 0);
  EXPECT_EQ(c2.cardinality, kManyInstances);
  EXPECT_STREQ(c2.category, c1.category);
  EXPECT_STREQ(c2.name, c1.name);
  EXPECT_EQ(c2.classFlags, 0u) << "the combined object must not claim to be distributable";
  EXPECT_STREQ(c2.subCategories, "Fx|Filter");
  EXPECT_STREQ(c2.vendor, "Quillfen");
  EXPECT_STREQ(c2.version, "1.0.0");
  EXPECT_STREQ(c2.sdkVersion, "VST 3.7.14");

  PClassInfoW cw;
  std::memset(&cw, 0x55, sizeof cw);
  ASSERT_EQ(f3->getClassInfoUnicode(0, &cw), kResultOk);
  EXPECT_EQ(std::memcmp(cw.cid, c1.cid, 16), 0);
  EXPECT_STREQ(cw.category, c1.category);
  EXPECT_EQ(text16(cw.name, 64), "Keldarro");
  EXPECT_EQ(text16(cw.vendor, 64), "Quillfen");
  EXPECT_EQ(text16(cw.version, 64), "1.0.0");
  EXPECT_EQ(text16(cw.sdkVersion, 64), "VST 3.7.14");
  EXPECT_STREQ(cw.subCategories, c2.subCategories);
  EXPECT_EQ(f3->setHostContext(nullptr), kResultOk);
  f3->release();

  // Indexes past the one class, and nowhere to write, are refused.
  EXPECT_EQ(factory->getClassInfo(1, &c1), kInvalidArgument);
  EXPECT_EQ(factory->getClassInfo(-1, &c1), kInvalidArgument);
  EXPECT_EQ(factory->getClassInfo(0, nullptr), kInvalidArgument);
  EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);
}

// The class ID is the same four words on every platform, each stored in its
// platform's byte order.
TEST(Factory, ClassIdIsTheSameFourWordsOnEveryPlatform) {
  const std::vector<char> cid = classId();
  const UidWords words = wordsOf(reinterpret_cast<const unsigned char*>(cid.data()));
  EXPECT_EQ(words.words[0], 0x4B6C6472u);
  EXPECT_EQ(words.words[1], 0x51666E33u);
  EXPECT_EQ(words.words[2], 0x9E2D41C7u);
  EXPECT_EQ(words.words[3], 0xB05A6F18u);
}

TEST(Factory, CreatesOnlyItsClassAndOnlyWithInterfacesItHas) {
  IPluginFactory* factory = module().factory();
  const std::vector<char> cid = classId();
  std::vector<char> otherCid = cid;
  otherCid[15] ^= 1;
  void* obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->createInstance(otherCid.data(), kIidIComponent.data(), &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->createInstance(cid.data(), kIidIPlugView.data(), &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(factory->createInstance(nullptr, kIidIComponent.data(), &obj), kNoInterface);
  EXPECT_EQ(factory->createInstance(cid.data(), kIidIComponent.data(), nullptr), kInvalidArgument);
  // Created through any of its faces, an object holds only the caller's
  // reference.
  for (const Uid* iid : {&kIidIComponent, &kIidIEditController, &kIidIAudioProcessor, &kIidFUnknown}) {
    ASSERT_EQ(factory->createInstance(cid.data(), iid->data(), &obj), kResultOk);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(static_cast<FUnknown*>(obj)->release(), 0u);
  }
}

std::string fileText(const std::string& path) {
  std::ifstream in(pathSeenByThisProgram(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The string value of `key` in the JSON text: "key", a colon and a quoted
// string, with any white space between them.
std::string field(const std::string& json, const std::string& key) {
  const std::string quotedKey = "\"" + key + "\"";
  auto skipSpace = [&](size_t at) {
    while (at < json.size() && std::isspace(static_cast<unsigned char>(json[at]))) ++at;
    return at;
  };
  for (size_t at = json.find(quotedKey); at != std::string::npos; at = json.find(quotedKey, at + 1)) {
    size_t next = skipSpace(at + quotedKey.size());
    if (next >= json.size() || json[next] != ':') continue;
    next = skipSpace(next + 1);
    if (next >= json.size() || json[next] != '"') continue;
    const size_t end = json.find('"', next + 1);
    if (end == std::string::npos) break;
    return json.substr(next + 1, end - next - 1);
  }
  return "<missing>";
}

// Hosts that read the description list the plug-in without loading it, so
// it must say what the binary says.
TEST(Factory, ModuleDescriptionMatchesTheBinary) {
  const std::string json = fileText(std::string(KELDARRO_VST3_BUNDLE) + "/Contents/Resources/moduleinfo.json");
  ASSERT_FALSE(json.empty());
  const std::vector<char> cid = classId();
  const UidWords w = wordsOf(reinterpret_cast<const unsigned char*>(cid.data()));
  char hex[33];
  std::snprintf(hex, sizeof hex, "%08X%08X%08X%08X", w.words[0], w.words[1], w.words[2], w.words[3]);
  EXPECT_EQ(field(json, "CID"), hex);
  EXPECT_EQ(field(json, "Name"), "Keldarro");
  EXPECT_EQ(field(json, "Vendor"), "Quillfen");
  EXPECT_EQ(field(json, "Version"), "1.0.0");
  EXPECT_EQ(field(json, "Category"), "Audio Module Class");
  EXPECT_EQ(field(json, "SDKVersion"), "VST 3.7.14");
  EXPECT_NE(json.find("\"Cardinality\": 2147483647"), std::string::npos);
  EXPECT_NE(json.find("\"Class Flags\": 0"), std::string::npos);
  EXPECT_NE(json.find("[\"Fx\", \"Filter\"]"), std::string::npos);
}

// A second module object on the same loaded library (as hosts make one per
// instance) enters, works and exits again without disturbing the first.
TEST(Factory, TheModuleMayBeEnteredAndLeftMoreThanOnce) {
  {
    vst2host::Vst3Module again(pathSeenByThisProgram(KELDARRO_VST3_BUNDLE));
    EXPECT_EQ(again.factory(), module().factory());
    Instance instance;
    EXPECT_TRUE(instance.ok());
  }
  Instance instance;
  EXPECT_TRUE(instance.ok());
}

}  // namespace
}  // namespace keldarro::testing
