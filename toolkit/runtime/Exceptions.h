#pragma once
// The toolkit's error classes. Every error the system raises is one of these;
// each event entry catches them in one place (TApplication::HandleEvent).
#include <exception>
#include <string>
#include <utility>

class Exception : public std::exception {
 public:
  explicit Exception(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// A text that is not a valid integer.
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A property name that the object does not publish.
class EPropertyError : public Exception {
 public:
  using Exception::Exception;
};

// A value name that is not one of its enumeration type's.
class EUnknownEnumValue : public Exception {
 public:
  using Exception::Exception;
};

// A control given a parent that cannot hold controls.
class ENotAContainer : public Exception {
 public:
  using Exception::Exception;
};

// A refused component name.
class EComponentError : public Exception {
 public:
  using Exception::Exception;
};

// A component name that is no identifier.
class EInvalidComponentName : public EComponentError {
 public:
  using EComponentError::EComponentError;
};

// A component name that another component of the same owner bears.
class EDuplicateComponentName : public EComponentError {
 public:
  using EComponentError::EComponentError;
};

// A property value that cannot be rendered as text.
class EPropertyConvertError : public Exception {
 public:
  using Exception::Exception;
};

// A file input/output error; ErrorCode is the run-time error number.
class EInOutError : public Exception {
 public:
  EInOutError(std::string message, int errorCode) : Exception(std::move(message)), errorCode_(errorCode) {}
  int ErrorCode() const { return errorCode_; }

 private:
  int errorCode_;
};
