// Field definitions: what a dataset's records hold, as the descendant
// describes them (InternalInitFieldDefs) or as a caller declares them before
// opening. Field components are made from them when a dataset has none of its
// own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/data/field_type.h"

namespace fw {

class TFieldDefs;

// One field definition. ADT and array definitions hold child definitions.
class TFieldDef {
 public:
  TFieldDef(TFieldDefs* owner, std::string name, TFieldType dataType, int size, bool required,
            int fieldNo);
  TFieldDef(const TFieldDef&) = delete;
  TFieldDef& operator=(const TFieldDef&) = delete;
  ~TFieldDef();

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TFieldType DataType() const { return dataType_; }
  void SetDataType(TFieldType type) { dataType_ = type; }
  int Size() const { return size_; }
  void SetSize(int size) { size_ = size; }
  bool Required() const { return required_; }
  void SetRequired(bool value) { required_ = value; }
  int Precision() const { return precision_; }
  void SetPrecision(int value) { precision_ = value; }
  // 1-based number of the definition among all definitions (children
  // included), in declaration order.
  int FieldNo() const { return fieldNo_; }
  void SetFieldNo(int value) { fieldNo_ = value; }
  bool InternalCalcField() const { return internalCalc_; }
  void SetInternalCalcField(bool value) { internalCalc_ = value; }

  // Child definitions of an ADT or array definition; created on first use.
  TFieldDefs& ChildDefs();
  bool HasChildDefs() const;
  TFieldDefs* Collection() const { return owner_; }
  // The definition this one is a child of, or none.
  TFieldDef* ParentDef() const;

 private:
  TFieldDefs* owner_;
  std::string name_;
  TFieldType dataType_;
  int size_;
  bool required_;
  int precision_ = 0;
  int fieldNo_;
  bool internalCalc_ = false;
  std::unique_ptr<TFieldDefs> childDefs_;
};

// An ordered collection of definitions, owned by a dataset (or by a parent
// definition). Names are matched without regard to ASCII letter case.
class TFieldDefs {
 public:
  explicit TFieldDefs(TFieldDef* parentDef = nullptr) : parentDef_(parentDef) {}
  TFieldDefs(const TFieldDefs&) = delete;
  TFieldDefs& operator=(const TFieldDefs&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  // REQUIRES: 0 <= index < Count().
  TFieldDef& operator[](int index) const { return *items_[static_cast<size_t>(index)]; }
  TFieldDef& Items(int index) const { return (*this)[index]; }

  // Appends a definition; its FieldNo is the next free number.
  TFieldDef& Add(const std::string& name, TFieldType dataType, int size = 0, bool required = false);
  TFieldDef& AddFieldDef();
  void Clear();
  // Index of the definition with that name, or -1.
  int IndexOf(const std::string& name) const;
  TFieldDef* Find(const std::string& name) const;
  // Copies names, types, sizes, flags and children of another collection.
  void Assign(const TFieldDefs& source);
  // Set once the definitions reflect the dataset; cleared by a property change.
  bool Updated() const { return updated_; }
  void SetUpdated(bool value) { updated_ = value; }
  TFieldDef* ParentDef() const { return parentDef_; }

 private:
  int NextFieldNo() const;
  TFieldDef* parentDef_;
  std::vector<std::unique_ptr<TFieldDef>> items_;
  bool updated_ = false;
};

// ASCII case-insensitive equality, the rule for field and index names.
bool SameName(const std::string& a, const std::string& b);

}  // namespace fw
