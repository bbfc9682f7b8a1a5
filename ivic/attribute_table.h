// The attribute table: the rows by id, built once on first use (also under
// concurrent first use) and only read afterwards.
#pragma once

#include "include/vatolbo.h"
#include "ivic/attribute_row.h"
#include "ivic/driver_link.h"

// The row of an id, or null.
const AttributeRow* FindAttribute(ViAttr id);

// Records a refusal of the typed functions with its fixed text (placeholders
// as they stand) and returns the status, whatever the session answers.
ViStatus ReportAttributeError(ViSession vi, ViStatus status);

// The typed functions' common body: the id must have a row (checked
// first), of type T (then), with the callback the direction needs; that
// callback runs under the session lock, and its status is returned. The
// checks need no live session.
template <AttributeType T>
ViStatus GetAttributeOfRow(const AttributeRow* row, ViSession vi, ViConstString repCapIdentifier,
                           typename AttributeValue<T>::Out value) {
  if (row == nullptr) return ReportAttributeError(vi, VATOLBO_ERROR_INVALID_ATTRIBUTE);
  if (row->type != T) return ReportAttributeError(vi, VATOLBO_ERROR_TYPES_DO_NOT_MATCH);
  const AttributeGetter<T> getter = row->get.template Of<T>();
  if (getter == nullptr) return ReportAttributeError(vi, VATOLBO_ERROR_ATTR_NOT_READABLE);
  return WithSessionLock(vi, [&] { return getter(*row, vi, repCapIdentifier, value); });
}

template <AttributeType T>
ViStatus SetAttributeOfRow(const AttributeRow* row, ViSession vi, ViConstString repCapIdentifier,
                           typename AttributeValue<T>::In value) {
  if (row == nullptr) return ReportAttributeError(vi, VATOLBO_ERROR_INVALID_ATTRIBUTE);
  if (row->type != T) return ReportAttributeError(vi, VATOLBO_ERROR_TYPES_DO_NOT_MATCH);
  const AttributeSetter<T> setter = row->set.template Of<T>();
  if (setter == nullptr) return ReportAttributeError(vi, VATOLBO_ERROR_ATTR_NOT_WRITABLE);
  return WithSessionLock(vi, [&] { return setter(*row, vi, repCapIdentifier, value); });
}

template <AttributeType T>
ViStatus GetAttribute(ViSession vi, ViConstString repCapIdentifier, ViAttr id,
                      typename AttributeValue<T>::Out value) {
  return GetAttributeOfRow<T>(FindAttribute(id), vi, repCapIdentifier, value);
}

template <AttributeType T>
ViStatus SetAttribute(ViSession vi, ViConstString repCapIdentifier, ViAttr id, typename AttributeValue<T>::In value) {
  return SetAttributeOfRow<T>(FindAttribute(id), vi, repCapIdentifier, value);
}
