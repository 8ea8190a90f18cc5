#pragma once
// The amount of money in words lives beside the data modules, whose quote
// totals use it too; the screens keep including it from here.
#include "finance/datamodules/extenso.h"
