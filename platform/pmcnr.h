// The container control (WC_CONTAINER) in its details view: records the
// container allocates and frees, columns described by field information,
// record emphasis, and the notifications it sends its owner (WM_CONTROL with
// MPFROM2SHORT(id, CN_*) and the notification's data in mp2).
//
// The container keeps its own order of the records inserted into it. A
// record's preccNextRecord links the records CM_ALLOCRECORD hands out and is
// read by CM_INSERTRECORD for the records it inserts; after that the field is
// the caller's own.
#pragma once

#include "platform/pmdef.h"
#include "platform/pmdrg.h"

// ---- Styles ------------------------------------------------------------------------
#define CCS_EXTENDSEL 0x0001UL
#define CCS_MULTIPLESEL 0x0002UL
#define CCS_SINGLESEL 0x0004UL
#define CCS_AUTOPOSITION 0x0008UL
#define CCS_VERIFYPOINTERS 0x0010UL
#define CCS_READONLY 0x0020UL
#define CCS_MINIRECORDCORE 0x0040UL  // records are MINIRECORDCOREs (the only kind here)

// ---- Records -------------------------------------------------------------------------
// Record attributes and emphasis (flRecordAttr).
#define CRA_SELECTED 0x00000001UL
#define CRA_TARGET 0x00000002UL
#define CRA_CURSORED 0x00000004UL
#define CRA_INUSE 0x00000008UL
#define CRA_RECORDREADONLY 0x00000040UL
#define CRA_SOURCE 0x00004000UL  // the record a menu or a drag works on

typedef struct _MINIRECORDCORE {
  ULONG cb;  // size of the record core, without the caller's data behind it
  ULONG flRecordAttr;
  POINTL ptlIcon;
  struct _MINIRECORDCORE* preccNextRecord;
  PSZ pszIcon;        // the record's name; details columns may show it
  HPOINTER hptrIcon;  // shown in front of the first column; 0 for none
} MINIRECORDCORE, *PMINIRECORDCORE;

// Where records and columns go, and which record a query starts from. Used
// as pointer values (PMINIRECORDCORE or PFIELDINFO) as well as numbers.
#define CMA_TOP 0x0001UL
#define CMA_BOTTOM 0x0002UL
#define CMA_FIRST 0x0010UL
#define CMA_LAST 0x0020UL
#define CMA_END 0x0040UL
#define CMA_PREV 0x0080UL
#define CMA_NEXT 0x0100UL

// CM_REMOVERECORD and CM_REMOVEDETAILFIELDINFO: MPFROM2SHORT(count, flags).
#define CMA_FREE 0x0001
#define CMA_INVALIDATE 0x0002

typedef struct _RECORDINSERT {
  ULONG cb;
  PMINIRECORDCORE pRecordOrder;   // (PMINIRECORDCORE)CMA_FIRST, CMA_END, or the record to follow
  PMINIRECORDCORE pRecordParent;  // trees only; null
  ULONG fInvalidateRecord;
  ULONG zOrder;  // CMA_TOP or CMA_BOTTOM
  ULONG cRecordsInsert;
} RECORDINSERT, *PRECORDINSERT;

// ---- Columns (details view) ------------------------------------------------------------
// Data and title attributes (flData, flTitle).
#define CFA_LEFT 0x00000001UL
#define CFA_RIGHT 0x00000002UL
#define CFA_CENTER 0x00000004UL
#define CFA_TOP 0x00000008UL
#define CFA_VCENTER 0x00000010UL
#define CFA_BOTTOM 0x00000020UL
#define CFA_INVISIBLE 0x00000040UL
#define CFA_BITMAPORICON 0x00000100UL
#define CFA_SEPARATOR 0x00000200UL      // a line right of the column
#define CFA_HORZSEPARATOR 0x00000400UL  // a line under the column's title
#define CFA_STRING 0x00000800UL         // the field is a PSZ
#define CFA_OWNER 0x00001000UL
#define CFA_ULONG 0x00002000UL
#define CFA_FIREADONLY 0x00010000UL  // the title cannot be edited
#define CFA_FITITLEREADONLY CFA_FIREADONLY

typedef struct _FIELDINFO {
  ULONG cb;
  ULONG flData;
  ULONG flTitle;
  PVOID pTitleData;  // the title text (PSZ)
  ULONG offStruct;   // offset of the shown field from the start of the record
  PVOID pUserData;
  struct _FIELDINFO* pNextFieldInfo;
  ULONG cxWidth;  // pixels; 0: as wide as its widest text
} FIELDINFO, *PFIELDINFO;

typedef struct _FIELDINFOINSERT {
  ULONG cb;
  PFIELDINFO pFieldInfoOrder;  // (PFIELDINFO)CMA_FIRST, CMA_END, or the column to follow
  ULONG fInvalidateFieldInfo;
  ULONG cFieldInfoInsert;
} FIELDINFOINSERT, *PFIELDINFOINSERT;

// ---- The container as a whole ------------------------------------------------------------
// Views and attributes (flWindowAttr).
#define CV_TEXT 0x00000001UL
#define CV_NAME 0x00000002UL
#define CV_ICON 0x00000004UL
#define CV_DETAIL 0x00000008UL  // the only view shown here
#define CV_MINI 0x00000020UL
#define CA_CONTAINERTITLE 0x00000200UL  // show pszCnrTitle above the records
#define CA_TITLESEPARATOR 0x00000400UL  // a line under that title
#define CA_TITLELEFT 0x00000800UL
#define CA_TITLERIGHT 0x00001000UL
#define CA_TITLECENTER 0x00002000UL
#define CA_DETAILSVIEWTITLES 0x00008000UL  // show the column titles

typedef struct _CNRINFO {
  ULONG cb;
  PVOID pSortRecord;  // no sorting here; must be null
  PFIELDINFO pFieldInfoLast;
  PSZ pszCnrTitle;
  ULONG flWindowAttr;
  ULONG cRecords;  // answered by CM_QUERYCNRINFO
  ULONG cFields;   // answered by CM_QUERYCNRINFO
  LONG xVertSplitbar;
} CNRINFO, *PCNRINFO;

// CM_SETCNRINFO's mp2: which fields of the CNRINFO to take.
#define CMA_PSORTRECORD 0x00000001UL
#define CMA_PFIELDINFOLAST 0x00000002UL
#define CMA_CNRTITLE 0x00000004UL
#define CMA_FLWINDOWATTR 0x00000008UL
#define CMA_XVERTSPLITBAR 0x00000010UL

// ---- Messages ------------------------------------------------------------------------------
// Results: a pointer, a count (MRFROMLONG) or TRUE/FALSE; a record or a column
// the container does not know is an error (null, -1 or FALSE), never a crash.
#define CM_ALLOCRECORD 0x0340   // mp1 bytes after the record core, mp2 count; the first record
#define CM_FREERECORD 0x0341    // mp1 array of records, mp2 count; only records not inserted
#define CM_INSERTRECORD 0x0342  // mp1 the first record of a chain, mp2 PRECORDINSERT; record count
#define CM_REMOVERECORD \
  0x0343  // mp1 array of records, mp2 MPFROM2SHORT(count (0: all), CMA_*); records left or -1
#define CM_QUERYRECORD 0x0344       // mp1 record, mp2 MPFROM2SHORT(CMA_FIRST/LAST/NEXT/PREV, 0)
#define CM_INVALIDATERECORD 0x0345  // mp1 array of records, mp2 MPFROM2SHORT(count (0: all), 0)
#define CM_SETRECORDEMPHASIS \
  0x0346  // mp1 record (null: the container), mp2 MPFROM2SHORT(fOn, CRA_*)
#define CM_QUERYRECORDEMPHASIS \
  0x0347  // mp1 (PMINIRECORDCORE)CMA_FIRST or the record to search after, mp2 CRA_* mask
#define CM_ALLOCDETAILFIELDINFO 0x0348   // mp1 count; the first column, linked by pNextFieldInfo
#define CM_INSERTDETAILFIELDINFO 0x0349  // mp1 first column, mp2 PFIELDINFOINSERT; column count
#define CM_REMOVEDETAILFIELDINFO \
  0x034A  // mp1 array of columns, mp2 MPFROM2SHORT(count (0: all), CMA_*); columns left or -1
#define CM_FREEDETAILFIELDINFO 0x034B  // mp1 array of columns, mp2 count; only columns not inserted
#define CM_QUERYDETAILFIELDINFO 0x034C  // mp1 column, mp2 CMA_FIRST/LAST/NEXT/PREV
#define CM_SETCNRINFO 0x034D            // mp1 PCNRINFO, mp2 CMA_* of the fields to take
#define CM_QUERYCNRINFO 0x034E          // mp1 PCNRINFO, mp2 its size; bytes copied

// ---- Notifications to the owner --------------------------------------------------------------
#define CN_DRAGLEAVE 102    // mp2 PCNRDRAGINFO
#define CN_DRAGOVER 103     // mp2 PCNRDRAGINFO; the owner's answer is DM_DRAGOVER's
#define CN_DROP 104         // mp2 PCNRDRAGINFO
#define CN_ENTER 106        // mp2 the record (null: none) of Enter or a double click
#define CN_EMPHASIS 108     // mp2 the record whose selection changed
#define CN_CONTEXTMENU 119  // mp2 the record under the pointer, or null

// The drag over the container and the record under the pointer (null over
// empty space).
typedef struct _CNRDRAGINFO {
  PDRAGINFO pDragInfo;
  PMINIRECORDCORE pRecord;
} CNRDRAGINFO, *PCNRDRAGINFO;
