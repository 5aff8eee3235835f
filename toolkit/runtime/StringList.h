#pragma once
// String lists: ordered byte strings, duplicates allowed. TStrings is what a
// string-list property holds (a widget's Items or Lines); TStringList is the
// plain list used for tokens, property items, scratch values and listings.
// The comma-text encoding of a list lives in protocol/CommaText.h.
#include <string>
#include <utility>
#include <vector>

#include "toolkit/runtime/Object.h"

class TStrings : public TObject {
 public:
  virtual int Count() const = 0;
  virtual std::string Get(int index) const = 0;
  // Replaces the whole content with the entries of source (which stays the caller's).
  virtual void Assign(const TStrings& source) = 0;
  // Every entry in order; lists that can read all at once faster than one
  // by one override it.
  virtual std::vector<std::string> ToVector() const {
    std::vector<std::string> out;
    out.reserve(Count());
    for (int i = 0; i < Count(); ++i) out.push_back(Get(i));
    return out;
  }
};

class TStringList : public TStrings {
 public:
  TStringList() = default;
  explicit TStringList(std::vector<std::string> items) : items_(std::move(items)) {}

  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Get(int index) const override { return items_.at(index); }
  void Assign(const TStrings& source) override {
    if (&source == this) return;
    items_ = source.ToVector();
  }

  const std::string& operator[](int index) const { return items_.at(index); }
  void Put(int index, std::string value) { items_.at(index) = std::move(value); }
  int Add(std::string value) {
    items_.push_back(std::move(value));
    return Count() - 1;
  }
  void Clear() { items_.clear(); }
  const std::vector<std::string>& Items() const { return items_; }
  std::vector<std::string>& Items() { return items_; }

 private:
  std::vector<std::string> items_;
};
