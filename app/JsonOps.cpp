// The JSON-lines operations and the mapping of failures to error codes (see JsonOps.h).
#include "app/JsonOps.h"

#include "app/JsonErrors.h"
#include "app/JsonFields.h"
#include "app/JsonFocus.h"
#include "app/JsonValues.h"
#include "protocol/PropertyAccess.h"
#include "protocol/wire/NearestNames.h"
#include "toolkit/controls/Forms.h"
#include "toolkit/runtime/AsciiCase.h"
#include "toolkit/runtime/ClassRegistry.h"
#include "toolkit/runtime/Exceptions.h"
#include "util/LogValue.h"
#include "util/common.h"
#include "util/hood1.h"

using wire::TJsonValue;

namespace {

// The "props" object of create and set; an absent one is empty.
const TJsonValue::TObject& PropsObject(const TJsonValue& request) {
  // Static because the function returns a reference, which must stay good when the request has no
  // "props".
  static const TJsonValue::TObject kNone;
  const TJsonValue* props = request.Find("props");
  if (!props) return kNone;
  if (!props->IsObject()) FieldOfWrongType("props", "an object", *props);
  return props->AsObject();
}

// The first match wins, so an exception class derived from another one listed here has to be
// tested before its base. EJsonRequestError brings its own code; anything not listed becomes
// Refused, with its own message kept by the callers.
const char* CodeOf(const std::exception& failure) {
  if (auto* request = dynamic_cast<const EJsonRequestError*>(&failure)) return request->Code().c_str();
  if (dynamic_cast<const ETooManyWidgets*>(&failure)) return json_code::kTooManyWidgets;
  if (dynamic_cast<const EReplyTooLarge*>(&failure)) return json_code::kReplyTooLarge;
  if (dynamic_cast<const EDuplicateComponentName*>(&failure)) return json_code::kDuplicateName;
  if (dynamic_cast<const EInvalidComponentName*>(&failure)) return json_code::kInvalidName;
  if (dynamic_cast<const EPropertyError*>(&failure)) return json_code::kUnknownProperty;
  if (dynamic_cast<const EConvertError*>(&failure)) return json_code::kWrongType;
  if (dynamic_cast<const EUnknownEnumValue*>(&failure)) return json_code::kUnknownValue;
  if (dynamic_cast<const ENotAContainer*>(&failure)) return json_code::kNotAContainer;
  return json_code::kRefused;
}

// A failure of writing one property, as the request's error: its code,
// the property, and for set the properties applied before it.
EJsonRequestError PropertyFailure(const std::exception& failure, const std::string& prop,
                                  const std::vector<std::string>* applied) {
  EJsonRequestError error(CodeOf(failure), failure.what());
  error.Prop = prop;
  // Create passes null and its error has no "applied" at all. Set passes its list, which is
  // reported even when empty: that tells the client that nothing was written.
  if (applied) error.Applied = *applied;
  return error;
}

// Logs the property step as the text instructions log theirs: the whole
// list, then each item as name=value (values in JSON), cut as those lines are.
void LogProps(const TJsonValue::TObject& props) {
  std::string all = "properties: ";
  wire::AppendJson(all, TJsonValue(props));
  LogMsg(all);
  int index = 0;
  for (const auto& [name, value] : props)
    LogMsg(LoggedValue("properties[" + std::to_string(index++) + "]: ", name + "=" + wire::WriteJson(value)));
}

// Checks every property's type before anything is written.
std::vector<const TPropInfo*> CheckedProps(const TClassInfo& cls, const TJsonValue::TObject& props,
                                           const TJsonWidgetLookup& widgets) {
  // The result runs parallel to `props`: found[i] describes props[i], and Create and Set index
  // both together. An unknown name or a value that does not fit throws from here, while the target
  // is still unchanged.
  std::vector<const TPropInfo*> found;
  for (const auto& [name, value] : props) {
    const TPropInfo& prop = FindJsonProperty(cls, name);
    CheckJsonValue(prop, value, widgets);
    found.push_back(&prop);
  }
  return found;
}

}  // namespace

// This list goes into the greeting and mixes operations, event kinds and kinds of values. It is
// kept by hand, apart from the dispatch in Run, so a new operation has to be added in both places.
TJsonValue TJsonOps::Features() {
  TJsonValue features = TJsonValue::EmptyArray();
  for (const char* feature :
       {"create", "set", "get", "destroy", "list", "reset", "quit", "focus", "watch", "unwatch", "dialog", "click", "change", "dblclick", "return", "close", "integer", "boolean", "text", "character", "enumeration", "list of texts", "font", "parent"})
    features.Push(feature);
  return features;
}

TJsonValue TJsonOps::Run(const TJsonValue& request) {
  const std::string& op = StringField(request, "op");
  if (op == "create") return Create(request);
  if (op == "set") return Set(request);
  if (op == "get") return Get(request);
  if (op == "destroy") return Destroy(request);
  if (op == "list") return List();
  if (op == "reset") return Reset();
  // Nothing is done here: HandleLine recognises the name, and the window is closed after this
  // empty reply has been sent.
  if (op == "quit") return TJsonValue::EmptyObject();
  if (op == "focus") return Focus(request);
  // Serves the spelling hint only. It also names watch, unwatch and dialog, which TJsonLines
  // handles itself before it would call Run.
  std::vector<std::string> ops = {"create", "set", "get", "destroy", "list", "reset", "quit", "focus", "watch", "unwatch", "dialog"};
  throw EJsonRequestError(json_code::kUnknownOp, "Unknown op: " + op + wire::DidYouMean(op, ops));
}

TJsonWidgetLookup TJsonOps::Widgets() const {
  return [this](const std::string& name) { return core_.ResolveTarget(name); };
}

// The result may be the window as well as a widget; Get relies on this for ActiveControl. A name
// that resolves to nothing raises UnknownWidget, so callers need no null test.
TComponent& TJsonOps::Target(const TJsonValue& request) const {
  const std::string& name = StringField(request, "name");
  TComponent* target = core_.ResolveTarget(name);
  if (!target) throw EJsonRequestError(json_code::kUnknownWidget, "No widget named '" + name + "'");
  return *target;
}

// Class and properties are checked before the widget exists, so most bad requests leave nothing to
// undo. After that the order is create, write the properties, finish, and a failed write destroys
// the widget again.
TJsonValue TJsonOps::Create(const TJsonValue& request) {
  LogMsg("command: create");
  const std::string& classToken = StringField(request, "class");
  const TJsonValue::TObject& props = PropsObject(request);
  LogMsg("create: " + classToken);
  const TClassInfo* cls = TInterpreter::WidgetClass(classToken);
  // Worded as tobrel-cli and the Python client word a class they refuse.
  const auto unknownClass = [&] {
    // Collected only on failure, as the names for the hint. The cases below go from the narrowest
    // to the widest: the window's own class, a registered class that is no widget, then a name
    // that is not known.
    std::vector<std::string> creatable;
    for (const TClassInfo* c : RegisteredClasses()) {
      if (TInterpreter::WidgetClass(c->ClassName)) creatable.push_back(c->ClassName);
    }
    const std::string& windowClass = MainWindow().ClassType().ClassName;
    if (SameTextAscii(classToken, windowClass))
      return EJsonRequestError(json_code::kUnknownClass, "'" + windowClass +
                                                             "' is the class of the window itself, which is there once, as Form1");
    if (const TClassInfo* known = GetClass(classToken))
      return EJsonRequestError(json_code::kUnknownClass, "'" + known->ClassName + "' is no control, so the server creates none" +
                                                             wire::DidYouMean(classToken, creatable));
    return EJsonRequestError(json_code::kUnknownClass,
                             "There is no widget class '" + classToken + "'" + wire::DidYouMean(classToken, creatable));
  };
  if (!cls) throw unknownClass();
  const std::vector<const TPropInfo*> found = CheckedProps(*cls, props, Widgets());
  TControl* widget = core_.NewWidget(*cls, classToken);
  // NewWidget can refuse too, and gets the same error as a class that was not found.
  if (!widget) throw unknownClass();
  std::string listing = "Component Properties: ";
  AppendListingCommaText(*widget, listing);
  LogMsg(listing);
  LogProps(props);
  for (size_t i = 0; i < props.size(); ++i) {
    try {
      WriteJsonValue(*widget, *found[i], props[i].second, Widgets());
    } catch (const std::exception& failure) {
      // A failed create makes no widget.
      EJsonRequestError error = PropertyFailure(failure, props[i].first, nullptr);
      // The error was built before this and holds its own code, message and property, so
      // destroying the widget does not affect it.
      core_.DestroyWidget(*widget);
      throw error;
    }
  }
  // Reached only when every property has been written.
  core_.FinishWidget(*widget);
  TJsonValue ok;
  // Read from the widget at the end, so the client learns the name it really has and can use it in
  // later requests.
  ok.Add("name", widget->Name());
  return ok;
}

// The types of all properties are checked first, but the writes are not undone. If the second of
// three fails, the first stays written, the third is not tried, and the error has the second as
// "prop" and the first in "applied".
TJsonValue TJsonOps::Set(const TJsonValue& request) {
  LogMsg("command: set");
  const std::string& name = StringField(request, "name");
  LogMsg("set: " + name);
  TComponent& target = Target(request);
  const TJsonValue::TObject& props = PropsObject(request);
  const std::vector<const TPropInfo*> found = CheckedProps(target.ClassType(), props, Widgets());
  LogProps(props);
  std::vector<std::string> applied;
  for (size_t i = 0; i < props.size(); ++i) {
    try {
      WriteJsonValue(target, *found[i], props[i].second, Widgets());
    } catch (const std::exception& failure) {
      throw PropertyFailure(failure, props[i].first, &applied);
    }
    // Entered after the write, so the property that fails is not among the applied ones.
    applied.push_back(props[i].first);
  }
  return TJsonValue::EmptyObject();
}

// The whole array is checked for strings before the first property is read. A failure at any name
// throws away the values gathered so far: the client gets all it asked for or an error.
TJsonValue TJsonOps::Get(const TJsonValue& request) {
  LogMsg("command: get");
  const std::string& name = StringField(request, "name");
  LogMsg("get: " + name);
  TComponent& target = Target(request);
  const TJsonValue& names = Field(request, "props");
  if (!names.IsArray()) FieldOfWrongType("props", "an array of strings", names);
  for (const TJsonValue& item : names.AsArray()) {
    if (!item.IsString()) FieldOfWrongType("props", "an array of strings", item);
  }
  {
    std::string all = "properties: ";
    wire::AppendJson(all, names);
    LogMsg(all);
  }
  TJsonValue ok = TJsonValue::EmptyObject();
  size_t size = 2;  // {}
  int index = 0;
  for (const TJsonValue& item : names.AsArray()) {
    const std::string& prop = item.AsString();
    LogMsg(LoggedValue("properties[" + std::to_string(index++) + "]: ", prop));
    // Skipped before the size is counted, so a repeated name adds nothing to the reply's bound
    // either.
    if (ok.Find(prop)) continue;  // a name asked twice is answered once
    // Looked up for ActiveControl too, although its value then comes from the focus and not from
    // the property.
    const TPropInfo& info = FindJsonProperty(target.ClassType(), prop);
    auto* window = dynamic_cast<TForm*>(&target);
    TJsonValue value = window && prop == "ActiveControl" ? ActiveControlName(*window) : ReadJsonValue(target, info);
    std::string written;
    // The 4 stands for two quotes, a colon and a comma. For Left with the value 10 this adds 2 + 4
    // + 4 = 10, giving 12 with the braces; {"Left":10} has 11 bytes, as the last member has no
    // comma.
    wire::AppendJson(written, value);
    // The reply is bounded as a text reply is, counted as it will be sent.
    size += written.size() + prop.size() + 4;
    if (size > kMaxReplySize) throw EReplyTooLarge();
    LogMsg(LoggedValue("sl[i] " + prop + "=", written));
    ok.Add(prop, std::move(value));
  }
  return ok;
}

TJsonValue TJsonOps::Destroy(const TJsonValue& request) {
  LogMsg("command: destroy");
  const std::string& name = StringField(request, "name");
  LogMsg("destroy: " + name);
  // Looks among the widgets with FindWidget instead of using Target, but answers an unknown name
  // with the same code and words.
  TControl* widget = core_.FindWidget(name);
  if (!widget) throw EJsonRequestError(json_code::kUnknownWidget, "No widget named '" + name + "'");
  core_.DestroyWidget(*widget);
  return TJsonValue::EmptyObject();
}

TJsonValue TJsonOps::Focus(const TJsonValue& request) {
  LogMsg("command: focus");
  const std::string& name = StringField(request, "name");
  LogMsg("focus: " + name);
  // FocusWidget raises NotFocusable before it changes anything, so a refused request leaves the
  // focus where it was.
  FocusWidget(Target(request));
  return TJsonValue::EmptyObject();
}

TJsonValue TJsonOps::List() const {
  LogMsg("command: list");
  // Starts as an empty array so that a window without widgets answers with [] and not with null.
  TJsonValue widgets = TJsonValue::EmptyArray();
  for (const TControl* widget : core_.Widgets().Items()) {
    TJsonValue entry;
    entry.Add("name", widget->Name()).Add("class", widget->ClassType().ClassName);
    widgets.Push(std::move(entry));
  }
  TJsonValue ok;
  ok.Add("widgets", std::move(widgets));
  return ok;
}

TJsonValue TJsonOps::Reset() {
  LogMsg("command: reset");
  const int destroyed = core_.DestroyAllWidgets();
  LogMsg("reset: " + std::to_string(destroyed) + " widgets destroyed");
  TJsonValue ok;
  ok.Add("destroyed", destroyed);
  return ok;
}

// "prop" and "applied" appear only where the failure carries them, so a client can tell an error
// about one property from one about the whole request.
TJsonValue ErrorReply(const std::exception& failure) {
  TJsonValue error;
  error.Add("code", CodeOf(failure)).Add("message", failure.what());
  if (const auto* request = dynamic_cast<const EJsonRequestError*>(&failure)) {
    if (request->Prop) error.Add("prop", *request->Prop);
    if (request->Applied) {
      TJsonValue applied = TJsonValue::EmptyArray();
      for (const std::string& name : *request->Applied) applied.Push(name);
      error.Add("applied", std::move(applied));
    }
  }
  return error;
}
