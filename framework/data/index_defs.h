// Index definitions: the indexes a dataset keeps, as declared on a form or by
// code. The dataset's descendant builds its indexes from them when it opens.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace fw {

// Index options; an option's bit is 1 shifted left by its ordinal.
using TIndexOptions = unsigned;
constexpr TIndexOptions ixPrimary = 1u << 0;
constexpr TIndexOptions ixUnique = 1u << 1;
constexpr TIndexOptions ixDescending = 1u << 2;
constexpr TIndexOptions ixCaseInsensitive = 1u << 3;
constexpr TIndexOptions ixExpression = 1u << 4;
constexpr TIndexOptions ixNonMaintained = 1u << 5;

class TIndexDef {
 public:
  TIndexDef(std::string name, std::string fields, TIndexOptions options)
      : name_(std::move(name)), fields_(std::move(fields)), options_(options) {}

  const std::string& Name() const { return name_; }
  void SetName(std::string v) { name_ = std::move(v); }
  // Field names separated by ";".
  const std::string& Fields() const { return fields_; }
  void SetFields(std::string v) { fields_ = std::move(v); }
  TIndexOptions Options() const { return options_; }
  void SetOptions(TIndexOptions v) { options_ = v; }
  // Fields (of Fields) that sort descending, and that compare without case.
  const std::string& DescFields() const { return descFields_; }
  void SetDescFields(std::string v) { descFields_ = std::move(v); }
  const std::string& CaseInsFields() const { return caseInsFields_; }
  void SetCaseInsFields(std::string v) { caseInsFields_ = std::move(v); }
  const std::string& Expression() const { return expression_; }
  void SetExpression(std::string v) { expression_ = std::move(v); }
  int GroupingLevel() const { return groupingLevel_; }
  void SetGroupingLevel(int v) { groupingLevel_ = v; }

 private:
  std::string name_;
  std::string fields_;
  TIndexOptions options_;
  std::string descFields_;
  std::string caseInsFields_;
  std::string expression_;
  int groupingLevel_ = 0;
};

// An ordered collection of index definitions. Names match without regard to
// ASCII letter case.
class TIndexDefs {
 public:
  TIndexDefs() = default;
  TIndexDefs(const TIndexDefs&) = delete;
  TIndexDefs& operator=(const TIndexDefs&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  // REQUIRES: 0 <= index < Count().
  TIndexDef& operator[](int index) const { return *items_[static_cast<size_t>(index)]; }
  TIndexDef& Items(int index) const { return (*this)[index]; }
  TIndexDef& Add(const std::string& name, const std::string& fields, TIndexOptions options = 0);
  TIndexDef& AddIndexDef() { return Add(std::string(), std::string()); }
  void Clear() { items_.clear(); updated_ = false; }
  // REQUIRES: 0 <= index < Count().
  void Delete(int index) { items_.erase(items_.begin() + index); }
  int IndexOf(const std::string& name) const;
  TIndexDef* Find(const std::string& name) const;
  // The first definition whose field list is exactly fields, or none.
  TIndexDef* GetIndexForFields(const std::string& fields, bool caseInsensitive) const;
  void Assign(const TIndexDefs& source);
  bool Updated() const { return updated_; }
  void SetUpdated(bool value) { updated_ = value; }

 private:
  std::vector<std::unique_ptr<TIndexDef>> items_;
  bool updated_ = false;
};

}  // namespace fw
