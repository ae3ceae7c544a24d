/*
 * Gives every TObject its class name from run-time type information, demangled and without
 * namespace qualifiers. TPersistent is the published base of the form classes, and its default
 * Assign refuses every copy with an EConvertError.
 */
#include "wbforms/host/TObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "wbforms/formfile/Published.h"
#include "wbforms/host/Exception.h"

namespace wb {

// The name comes from the type's mangled name through the C++ ABI demangler; if demangling fails,
// the mangled text is used instead. The text after the last "::" is kept, so "wb::TStringList"
// yields "TStringList".
std::string ClassNameOf(const std::type_info& Type) {
    const char* mangled = Type.name();
    int status = 0;
    // The demangler returns a malloc'd buffer, which the unique_ptr hands to std::free.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    const auto scope = name.rfind("::");
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

std::string TObject::ClassName() const { return ClassNameOf(typeid(*this)); }

void TPersistent::Publish() {
    Published<TPersistent>("TPersistent", "", kAbstractClass)
        .Summary("anything with published properties");
}

void TPersistent::Assign(const TPersistent& Source) {
    // Every class without its own override refuses, naming both classes, such as "Cannot assign a
    // X to a Y".
    throw EConvertError("Cannot assign a " + Source.ClassName() + " to a " + ClassName());
}

}  // namespace wb
