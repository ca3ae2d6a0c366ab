// The small value types shared by the dataset base, the field classes, the
// data source and every dataset descendant. Ordinals are part of the contract:
// descendants store bookmark flags in their records and messages show them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace fw {

class TDataSet;
class TField;
class EDatabaseError;

// A record buffer handed out by the descendant's AllocRecordBuffer. The base
// never looks inside; it only passes buffers back to the descendant.
using TRecordBuffer = char*;

// Dataset states, in the platform's order.
enum TDataSetState : int {
  dsInactive = 0,
  dsBrowse = 1,
  dsEdit = 2,
  dsInsert = 3,
  dsSetKey = 4,
  dsCalcFields = 5,
  dsFilter = 6,
  dsNewValue = 7,
  dsOldValue = 8,
  dsCurValue = 9,
  dsBlockRead = 10,
  dsInternalCalc = 11,
  dsOpening = 12,
};

// FetchRecord's direction and answer.
enum TGetMode : int { gmCurrent = 0, gmNext = 1, gmPrior = 2 };
enum TGetResult : int { grOK = 0, grBOF = 1, grEOF = 2, grError = 3 };

// What a record buffer stands for: a fetched record, the before-first or
// after-last marker (an appended record carries bfEOF), or a record being
// inserted before the one whose bookmark the buffer holds.
enum TBookmarkFlag : int { bfCurrent = 0, bfBOF = 1, bfEOF = 2, bfInserted = 3 };

// Update status of a record under versioning.
enum TUpdateStatus : int { usUnmodified = 0, usModified = 1, usInserted = 2, usDeleted = 3 };

// Notifications from the dataset to its data sources and links.
enum TDataEvent : int {
  deFieldChange = 0,
  deRecordChange = 1,
  deDataSetChange = 2,
  deDataSetScroll = 3,
  deLayoutChange = 4,
  deUpdateRecord = 5,
  deUpdateState = 6,
  deCheckBrowseMode = 7,
  dePropertyChange = 8,
  deFieldListChange = 9,
  deFocusControl = 10,
  deParentScroll = 11,
};

enum TFieldKind : int { fkData = 0, fkCalculated = 1, fkLookup = 2, fkInternalCalc = 3, fkAggregate = 4 };

enum TBlobStreamMode : int { bmRead = 0, bmWrite = 1, bmReadWrite = 2 };

// What an error handler of Post, Edit or Delete decides.
enum TDataAction : int { daFail = 0, daAbort = 1, daRetry = 2 };

// Option sets: an option's bit is 1 shifted left by its ordinal.
using TLocateOptions = unsigned;
constexpr TLocateOptions loCaseInsensitive = 1u << 0;
constexpr TLocateOptions loPartialKey = 1u << 1;

using TFilterOptions = unsigned;
constexpr TFilterOptions foCaseInsensitive = 1u << 0;
constexpr TFilterOptions foNoPartialCompare = 1u << 1;

using TResyncMode = unsigned;
constexpr TResyncMode rmExact = 1u << 0;   // the current record must still be there
constexpr TResyncMode rmCenter = 1u << 1;  // put it in the middle of the buffer window

// Event types. A handler is called only when it is assigned.
using TDataSetNotifyEvent = std::function<void(TDataSet& dataSet)>;
using TDataSetErrorEvent =
    std::function<void(TDataSet& dataSet, EDatabaseError& error, TDataAction& action)>;
using TFilterRecordEvent = std::function<void(TDataSet& dataSet, bool& accept)>;
using TFieldNotifyEvent = std::function<void(TField& sender)>;

}  // namespace fw
