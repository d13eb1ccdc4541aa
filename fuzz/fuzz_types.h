// The persistent class with one field of every stored type, shared with the
// storage tests; fuzz_types.cpp registers it.
#pragma once

#include "uikit/testing/storage_all_types.h"

using CFuzzAllTypes = storage_test::CAllTypes;
using storage_test::Stream;
