// SPDX-License-Identifier: MIT
#include "app/texts.h"
