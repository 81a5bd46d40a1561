// Everything the program may call of the layer.
#pragma once

#include "bsedos.h"
#include "pmdef.h"
#include "pmwin.h"
#include "pmgpi.h"
#include "pmres.h"
#include "pmprf.h"
#include "pmctl.h"
#include "pmdlg.h"
#include "pmdrg.h"
#include "pmmenu.h"
