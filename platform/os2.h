// Everything the program may call of the layer.
#pragma once

#include "bsedos.h"
#include "pmdef.h"
#include "pmwin.h"
#include "pmgpi.h"
#include "pmres.h"
#include "pmprf.h"
