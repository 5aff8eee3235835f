#pragma once
// Every class the toolkit knows, with its property table: the widget classes
// (ClassDeclarations lists them), their ancestors up to TPersistent, and TForm1 (the main window's
// class, which is never registered). Built once from the classes'
// declarations (PropertyRows.h), read-only afterwards.
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/controls/PropertyRows.h"
#include "toolkit/runtime/TypInfo.h"

// The class entry of that exact name; raises when the toolkit has no such class.
const TClassInfo& ClassInfoOf(std::string_view className);
// nullptr when the toolkit has no such class.
const TClassInfo* FindClassInfo(std::string_view className);
// Whether the property is of class kind with a string list as its value
// (TStrings, or a catalogue class deriving from it): the properties reached
// through Name.CommaText.
bool HoldsStringList(const TPropInfo& prop);
// Every class entry, in the order of the declarations.
const std::vector<const TClassInfo*>& CatalogueClasses();
// The classes whose declaration says the main window registers them at
// start-up, in the order of the declarations.
const std::vector<const TClassInfo*>& StartUpClasses();

// The declarations the catalogue is built from, each written beside its
// class's accessors. The widget classes come first, in the order the main
// window registers them.
std::vector<TClassDecl> ClassDeclarations();
std::vector<TClassDecl> ComponentClassDecls();   // TPersistent, TComponent, TLCLComponent
std::vector<TClassDecl> AncestorControlDecls();  // TControl, TWinControl, TCustomEdit, ...
std::vector<TClassDecl> FormClassDecls();        // TForm and the main window's TForm1
// An ancestor control class: the 15 properties of TControl that every one
// publishes, instances that are plain widgets.
TClassDecl AncestorControlDecl(std::string_view name, std::string_view parent);

// Adds a program's own classes to those the toolkit declares, after them
// (a test program adds an example control so, leaving the server's classes
// as they are). `more` is called once, when the catalogue is built; call
// this before anything uses the catalogue (at namespace scope, for
// example). Returns true; raises once the catalogue is built.
bool AddClassDeclarations(std::vector<TClassDecl> (*more)());

// What is wrong with a set of declarations, one text a fault: a parent or a
// stored-value key (TControl::PropertyKey) that names no class or property, a
// property declared twice in one class, an event, integer or enumeration type
// the toolkit does not know, a stored enumeration default that is not one of
// its type's value names, a row without read access, a registered class without an
// owner constructor. The catalogue refuses to build (in a debug build) when
// its own declarations have any.
std::vector<std::string> DeclarationFaults(const std::vector<TClassDecl>& decls,
                                           const std::vector<std::string>& storedKeyNames);
