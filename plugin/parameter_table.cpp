/*
 * Defines the parameter table; a row's position is its parameter index, so reordering rows would
 * mislabel stored values.
 */
#include "parameter_table.h"

namespace keldarro {

const ParameterEntry kParameterTable[kNumParameters] = {
    {"Cutoff", "cutoff", "", kDefaultCutoff},
    {"Over", "over", "", kDefaultOver},
    {"Under", "under", "", kDefaultUnder},
    {"Meltdwn", "meltdown", "", kDefaultMeltdown},
    {"Drive", "drive", "", kDefaultDrive},
    {"Output", "output", "", kDefaultOutput},
};

}  // namespace keldarro
