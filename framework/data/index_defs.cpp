/*
 * Lookup and copying for TIndexDefs, which owns each TIndexDef through a unique_ptr. Add and Clear
 * reset the Updated flag, so a caller that sets it can tell when the list has changed since.
 */
#include "framework/data/index_defs.h"

#include "framework/data/field_defs.h"

namespace fw {

TIndexDef& TIndexDefs::Add(const std::string& name, const std::string& fields,
                           TIndexOptions options) {
  // Each item lives on the heap, so the returned reference stays valid when the vector grows; it
  // ends when Delete or Clear removes the item.
  items_.push_back(std::make_unique<TIndexDef>(name, fields, options));
  updated_ = false;
  return *items_.back();
}

int TIndexDefs::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameName(items_[i]->Name(), name)) return static_cast<int>(i);
  return -1;
}

TIndexDef* TIndexDefs::Find(const std::string& name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : items_[static_cast<size_t>(i)].get();
}

TIndexDef* TIndexDefs::GetIndexForFields(const std::string& fields, bool caseInsensitive) const {
  for (const auto& d : items_) {
    // The whole field list is compared as one string, so "A;B" does not match "B;A". The
    // case-insensitive option must also equal the flag.
    if (!SameName(d->Fields(), fields)) continue;
    bool ci = (d->Options() & ixCaseInsensitive) != 0;
    if (ci == caseInsensitive) return d.get();
  }
  return nullptr;
}

void TIndexDefs::Assign(const TIndexDefs& source) {
  // Without this guard, Clear would destroy the source's own items before they were copied.
  if (&source == this) return;
  Clear();
  for (int i = 0; i < source.Count(); ++i) {
    const TIndexDef& s = source[i];
    // Add sets updated_ to false, so the copy ends up not updated whatever the source's flag was.
    TIndexDef& d = Add(s.Name(), s.Fields(), s.Options());
    d.SetDescFields(s.DescFields());
    d.SetCaseInsFields(s.CaseInsFields());
    d.SetExpression(s.Expression());
    d.SetGroupingLevel(s.GroupingLevel());
  }
}

}  // namespace fw
