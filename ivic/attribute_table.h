// The attribute table: the rows by id, built once as the library loads and
// only read afterwards.
#pragma once

#include "include/vatolbo.h"
#include "ivic/attribute_row.h"
#include "ivic/export_guard.h"

// The row of an id, or null.
const AttributeRow* FindAttribute(ViAttr id);

// Records a refusal of the typed functions with its fixed text (placeholders
// as they stand) and returns the status, whatever the session answers.
ViStatus ReportAttributeError(ViSession vi, ViStatus status);

// The typed functions' whole call, under the session lock (LockedExport):
// the row findRow() gives (null for an unknown id) must exist (checked
// first), be of type T (then) and have a callback in `direction`
// (else `noCallback`); then the callback runs and its status is returned.
// The checks come before the lock's own refusal: they need no live
// session, and on a live one their refusal is recorded under the lock.
template <AttributeType T, class FindRow, class Callbacks, class Value>
[[gnu::always_inline]] inline ViStatus AttributeCall(ViSession vi, FindRow findRow,
                                                     Callbacks AttributeRow::*direction, ViStatus noCallback,
                                                     ViConstString repCapIdentifier, Value value) {
  return LockedExport(vi, [=](ViStatus locked) {
    const AttributeRow* const row = findRow();
    if (row == nullptr) return ReportAttributeError(vi, VATOLBO_ERROR_INVALID_ATTRIBUTE);
    if (row->type != T) return ReportAttributeError(vi, VATOLBO_ERROR_TYPES_DO_NOT_MATCH);
    const auto callback = (row->*direction).template Of<T>();
    if (callback == nullptr) return ReportAttributeError(vi, noCallback);
    return locked != VI_SUCCESS ? locked : callback(*row, vi, repCapIdentifier, value);
  });
}

template <AttributeType T>
[[gnu::always_inline]] inline ViStatus GetAttributeOfRow(const AttributeRow* row, ViSession vi,
                                                         ViConstString repCapIdentifier,
                                                         typename AttributeValue<T>::Out value) {
  return AttributeCall<T>(
      vi, [row] { return row; }, &AttributeRow::get, VATOLBO_ERROR_ATTR_NOT_READABLE, repCapIdentifier,
      value);
}

template <AttributeType T>
[[gnu::always_inline]] inline ViStatus SetAttributeOfRow(const AttributeRow* row, ViSession vi,
                                                         ViConstString repCapIdentifier,
                                                         typename AttributeValue<T>::In value) {
  return AttributeCall<T>(
      vi, [row] { return row; }, &AttributeRow::set, VATOLBO_ERROR_ATTR_NOT_WRITABLE, repCapIdentifier,
      value);
}

// The same by id, the row found under the guard.
template <AttributeType T>
[[gnu::always_inline]] inline ViStatus GetAttribute(ViSession vi, ViConstString repCapIdentifier, ViAttr id,
                                                    typename AttributeValue<T>::Out value) {
  return AttributeCall<T>(
      vi, [id] { return FindAttribute(id); }, &AttributeRow::get, VATOLBO_ERROR_ATTR_NOT_READABLE,
      repCapIdentifier, value);
}

template <AttributeType T>
[[gnu::always_inline]] inline ViStatus SetAttribute(ViSession vi, ViConstString repCapIdentifier, ViAttr id,
                                                    typename AttributeValue<T>::In value) {
  return AttributeCall<T>(
      vi, [id] { return FindAttribute(id); }, &AttributeRow::set, VATOLBO_ERROR_ATTR_NOT_WRITABLE,
      repCapIdentifier, value);
}
