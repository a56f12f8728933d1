#pragma once

// Cases that read the EBU files skip themselves when the folder is absent; their behaviour is also
// checked on generated signals, which always run.
#include "common/TestAudio.h"

#include <gtest/gtest.h>

#define KESTRA_SKIP_WITHOUT_EBU_FILES()                                                                      \
    if (testaudio::ebuDir().empty())                                                                         \
    GTEST_SKIP() << "EBU test files not found: set KESTRA_EBU_DIR or put them in ../shared/testdata/ebu"
