#pragma once
// Root of every object the toolkit hands out by reference (components, string
// lists, the small objects behind class-kind properties). Its address is the
// object's identity, which the property listing prints.
class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};
