// Everything the program may call of the layer.
#pragma once

#include "bsedos.h"
#include "pmctl.h"
#include "pmdef.h"
#include "pmdlg.h"
#include "pmdrg.h"
#include "pmgpi.h"
#include "pmmenu.h"
#include "pmprf.h"
#include "pmres.h"
#include "pmwin.h"
