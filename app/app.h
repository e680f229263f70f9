// The program's services other areas use: the scrolling data window (ROLL_DANE) and the
// operator's masked password input.
#pragma once

#include "documents/roll_dane.h"
