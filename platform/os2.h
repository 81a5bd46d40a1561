// Everything the program may call of the layer.
#pragma once

#include "platform/bsedos.h"
#include "platform/pmbook.h"
#include "platform/pmcnr.h"
#include "platform/pmctl.h"
#include "platform/pmdef.h"
#include "platform/pmdesk.h"
#include "platform/pmdlg.h"
#include "platform/pmdrg.h"
#include "platform/pmgpi.h"
#include "platform/pmmenu.h"
#include "platform/pmprf.h"
#include "platform/pmres.h"
#include "platform/pmwin.h"
