#pragma once

// Every value kind of the program in one include: numbers, texts, decimals, dates and times,
// cells and pictures.

#include "platform/values/cell.h"
#include "platform/values/date_time.h"
#include "platform/values/decimal.h"
#include "platform/values/number.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
