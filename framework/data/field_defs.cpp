/*
 * Definitions form a tree. Each collection owns its definitions, and a definition creates its own
 * child collection on first use, whose parentDef_ points back to it. FieldNo values run
 * depth-first over the whole tree: Add takes NextFieldNo, which continues after the deepest last
 * descendant of the last definition. Names are compared with SameName. Assign rebuilds a tree
 * recursively and renumbers it as it goes.
 */
#include "framework/data/field_defs.h"

namespace fw {

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    // Only ASCII a to z are folded (for example 'a', 97, becomes 'A', 65); bytes from 128 up must
    // match exactly.
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

TFieldDef::TFieldDef(TFieldDefs* owner, std::string name, TFieldType dataType, int size,
                     bool required, int fieldNo)
    : owner_(owner),
      name_(std::move(name)),
      dataType_(dataType),
      size_(size),
      required_(required),
      fieldNo_(fieldNo) {}

TFieldDef::~TFieldDef() = default;

TFieldDefs& TFieldDef::ChildDefs() {
  if (!childDefs_) childDefs_ = std::make_unique<TFieldDefs>(this);
  return *childDefs_;
}

bool TFieldDef::HasChildDefs() const { return childDefs_ && childDefs_->Count() > 0; }

TFieldDef* TFieldDef::ParentDef() const { return owner_ ? owner_->ParentDef() : nullptr; }

int TFieldDefs::NextFieldNo() const {
  // Children take numbers right after their parent; the next number follows
  // the last definition and all of its descendants.
  int last = parentDef_ ? parentDef_->FieldNo() : 0;
  // Example: A(1) with children B(2) and C(3). last becomes 1, then it follows A to its last child
  // C and becomes 3, so 4 is returned. Only the final item's chain decides, since each pass
  // overwrites last.
  for (const auto& d : items_) {
    last = d->FieldNo();
    const TFieldDef* p = d.get();
    while (p->HasChildDefs()) {
      // HasChildDefs guarantees the child collection exists and is not empty, so ChildDefs creates
      // nothing here and the index Count() - 1 is valid.
      auto& c = const_cast<TFieldDef*>(p)->ChildDefs();
      p = &c[c.Count() - 1];
      last = p->FieldNo();
    }
  }
  return last + 1;
}

TFieldDef& TFieldDefs::Add(const std::string& name, TFieldType dataType, int size,
                           bool required) {
  items_.push_back(
      std::make_unique<TFieldDef>(this, name, dataType, size, required, NextFieldNo()));
  // Any change marks the definitions as no longer matching the dataset.
  updated_ = false;
  return *items_.back();
}

TFieldDef& TFieldDefs::AddFieldDef() { return Add(std::string(), ftUnknown); }

void TFieldDefs::Clear() {
  items_.clear();
  updated_ = false;
}

int TFieldDefs::IndexOf(const std::string& name) const {
  // With duplicate names, the first match wins.
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameName(items_[i]->Name(), name)) return static_cast<int>(i);
  return -1;
}

TFieldDef* TFieldDefs::Find(const std::string& name) const {
  int i = IndexOf(name);
  return i < 0 ? nullptr : items_[static_cast<size_t>(i)].get();
}

void TFieldDefs::Assign(const TFieldDefs& source) {
  // Without this guard, Clear would destroy the source before it is copied.
  if (&source == this) return;
  Clear();
  for (int i = 0; i < source.Count(); ++i) {
    const TFieldDef& s = source[i];
    // The copy gets new FieldNo values here instead of the source's. Its children are assigned
    // before the next Add, so that Add numbers after them and the order stays depth-first.
    TFieldDef& d = Add(s.Name(), s.DataType(), s.Size(), s.Required());
    d.SetPrecision(s.Precision());
    d.SetInternalCalcField(s.InternalCalcField());
    // const_cast is needed because ChildDefs is non-const; HasChildDefs ensures the source's
    // children already exist.
    if (s.HasChildDefs()) d.ChildDefs().Assign(const_cast<TFieldDef&>(s).ChildDefs());
  }
}

}  // namespace fw
