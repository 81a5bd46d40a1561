// The toolkit-free side of the container control, for the toolkit part of
// the layer and for tests. Not for the program's code.
//
// The core keeps each container's records in its own order, its columns and
// its settings. A toolkit shows them row by row and is told of every change
// as it happens (rows inserted or removed at an index, all rows replaced), so
// that a change costs the presentation only the rows it touches.
#pragma once

#include <string>
#include <vector>

#include "platform/pmcnr.h"
#include "platform/pmwin.h"

namespace tw::core {

// A column as the presentation needs it.
struct ContainerColumn {
  PFIELDINFO field = nullptr;
  std::string title;
  ULONG flData = 0;
  ULONG flTitle = 0;
  ULONG offStruct = 0;
  ULONG cxWidth = 0;
};

struct ContainerSettings {
  std::string title;
  ULONG flWindowAttr = 0;
  LONG xVertSplitbar = -1;
  PFIELDINFO pFieldInfoLast = nullptr;
  bool sourceOnContainer = false;  // source emphasis on the container itself
};

class ContainerView {
 public:
  virtual ~ContainerView() = default;
  // Around a change of the rows: count rows at index go in or out; a reset
  // replaces every row. The core's data changes between begin and end.
  virtual void beginInsertRows(HWND hwnd, size_t index, size_t count) {
    (void)hwnd, (void)index, (void)count;
  }
  virtual void endInsertRows(HWND hwnd) { (void)hwnd; }
  virtual void beginRemoveRows(HWND hwnd, size_t index, size_t count) {
    (void)hwnd, (void)index, (void)count;
  }
  virtual void endRemoveRows(HWND hwnd) { (void)hwnd; }
  // Rows changed in place (emphasis, or CM_INVALIDATERECORD): index..index+count-1.
  virtual void rowsChanged(HWND hwnd, size_t index, size_t count) {
    (void)hwnd, (void)index, (void)count;
  }
  // Columns or settings changed (titles, widths, attributes, container emphasis).
  virtual void layoutChanged(HWND hwnd) { (void)hwnd; }
  // The record at a point of the container window (lower-left origin), or null.
  virtual PMINIRECORDCORE recordAt(HWND hwnd, POINTL ptl) {
    (void)hwnd, (void)ptl;
    return nullptr;
  }
};
void SetContainerView(ContainerView* view);  // the object lives for the process

// What the container holds now. Records are read on the container's thread.
size_t ContainerRecordCount(HWND hwnd);
PMINIRECORDCORE ContainerRecord(HWND hwnd, size_t index);
// Index of an inserted record, or -1.
long ContainerIndexOf(HWND hwnd, PMINIRECORDCORE rec);
std::vector<ContainerColumn> ContainerColumns(HWND hwnd);
ContainerSettings ContainerQuerySettings(HWND hwnd);
// The text a column shows for a record (CFA_STRING fields; "" otherwise).
std::string ContainerCellText(PMINIRECORDCORE rec, const ContainerColumn& col);

// The user selected a record (null: none) in a single-selection container:
// CRA_SELECTED moves to it and the owner gets CN_EMPHASIS.
void ContainerUserSelect(HWND hwnd, PMINIRECORDCORE rec);
// Enter or a double click on a record (null: empty space): CN_ENTER.
void ContainerUserEnter(HWND hwnd, PMINIRECORDCORE rec);

MRESULT ContainerProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace tw::core
