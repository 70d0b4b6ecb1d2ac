// SPDX-License-Identifier: MIT
// Expectations on the arithmetic faults of the numeric model.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "geometry/numeric.h"

namespace mirador::testing {

// Runs `step` and expects it to raise the fault `kind`, with its message.
template <typename Step>
::testing::AssertionResult raises(FaultKind kind, Step&& step)
{
    try {
        step();
    } catch (const FloatFault& fault) {
        if (fault.kind() == kind && std::string(fault.what()) == fault_message(kind)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "raised \"" << fault.what() << "\" instead of \""
                                             << fault_message(kind) << "\"";
    }
    return ::testing::AssertionFailure() << "raised nothing instead of \"" << fault_message(kind)
                                         << "\"";
}

}  // namespace mirador::testing
