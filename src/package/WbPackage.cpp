/*
 * Describes the package's units in two static tables: kStartOrder, which gives each unit's start
 * and stop in dependency order, and kContainedUnits, which is the package's listing with each
 * unit's Register procedure or null. WbPackageStart walks kStartOrder forward and WbPackageStop
 * walks it backward, so a unit stops before the units it uses. Every unit except WbMiscTools gets
 * a TUnitGuard of its own through a template instance keyed by its name. TWbPackageDescription
 * builds the info table the loader reads, with the package's own name at the front of the
 * contained units.
 */
#include "wbforms/package/WbPackage.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "host/UnitGuard.h"
#include "wbforms/util/WbMiscTools.h"

namespace wb {

namespace {

// A unit name as a template argument, so that every unit gets a guard of its own.
template <size_t N>
struct TUnitName {
    // N counts the terminating null, and copy_n copies it as well, so Chars is a complete C
    // string.
    constexpr TUnitName(const char (&Text)[N]) { std::copy_n(Text, N, Chars); }
    // A public array member keeps the type structural, which lets a string literal such as
    // "WbFont" serve as a template argument.
    char Chars[N];
};

// A unit whose start and stop are its guard alone.
template <TUnitName Name>
struct TGuardOnly {
    // TGuardOnly<"WbFont"> and TGuardOnly<"WbPage"> are different classes, so each unit name gets
    // a separate static guard.
    static inline TUnitGuard Guard;
    static void Start() { Guard.Start(); }
    static void Stop() { Guard.Stop(); }
};

// Name.Chars lives in the template parameter object, which has static storage, so the pointer in
// the entry stays valid for the whole program.
template <TUnitName Name>
constexpr TWbUnitEntry GuardOnly() {
    return {Name.Chars, TGuardOnly<Name>::Start, TGuardOnly<Name>::Stop};
}

// WbMiscTools is the one unit with work to do: the random seed, the unique-identifier counter
// and the image paths.
TUnitGuard gWbMiscToolsGuard;
void StartWbMiscTools() {
    // The unit's work runs only when the guard's Start returns true. Every other call is absorbed
    // by the guard.
    if (gWbMiscToolsGuard.Start()) WbMiscToolsStart();
}
void StopWbMiscTools() {
    // The stop work likewise runs only when the guard's Stop returns true.
    if (gWbMiscToolsGuard.Stop()) WbMiscToolsStop();
}

// Each unit starts after the units it uses.
constexpr TWbUnitEntry kStartOrder[] = {
    GuardOnly<"WbFont">(),
    GuardOnly<"WbGifMaker">(),
    {"WbMiscTools", StartWbMiscTools, StopWbMiscTools},
    GuardOnly<"WbDefines">(),
    GuardOnly<"WbLargeArray">(),
    GuardOnly<"WbScanList">(),
    GuardOnly<"WbCustomImage">(),
    GuardOnly<"WbImage">(),
    GuardOnly<"WbJavaApplet">(),
    GuardOnly<"WbCustomInputComponent">(),
    GuardOnly<"WbListBox">(),
    GuardOnly<"WbRadioButton">(),
    GuardOnly<"WbSubmitButton">(),
    GuardOnly<"WbTextArea">(),
    GuardOnly<"WbTextInputField">(),
    GuardOnly<"WbCheckBox">(),
    GuardOnly<"WbInputForm">(),
    GuardOnly<"WbCustomText">(),
    GuardOnly<"WbText">(),
    GuardOnly<"WbPanel">(),
    GuardOnly<"WbContainer">(),
    GuardOnly<"WbPage">(),
    GuardOnly<"WbVisibleComponent">(),
    GuardOnly<"WbImageMap">(),
    GuardOnly<"WbComponent">(),
    GuardOnly<"WbDropDownlist">(),
    GuardOnly<"WbCGI">(),
    GuardOnly<"WbFileInputField">(),
};

// The order in which the package lists its units; "ModuleInit" is the platform's module
// start-up unit, which the dynamic loader stands for.
constexpr TWbContainedUnit kContainedUnits[] = {
    {"WbFont", nullptr},
    {"WbMiscTools", WbMiscTools_Register},
    {"WbGifMaker", nullptr},
    {"ModuleInit", nullptr},
    {"WbDefines", nullptr},
    {"WbLargeArray", nullptr},
    {"WbScanList", nullptr},
    {"WbVisibleComponent", nullptr},
    {"WbPage", WbPage_Register},
    {"WbComponent", nullptr},
    {"WbImageMap", WbImageMap_Register},
    {"WbContainer", nullptr},
    {"WbPanel", WbPanel_Register},
    {"WbText", WbText_Register},
    {"WbCustomText", nullptr},
    {"WbInputForm", WbInputForm_Register},
    {"WbCheckBox", WbCheckBox_Register},
    {"WbCustomInputComponent", nullptr},
    {"WbTextInputField", WbTextInputField_Register},
    {"WbTextArea", WbTextArea_Register},
    {"WbSubmitButton", WbSubmitButton_Register},
    {"WbRadioButton", WbRadioButton_Register},
    {"WbListBox", WbListBox_Register},
    {"WbJavaApplet", WbJavaApplet_Register},
    {"WbImage", WbImage_Register},
    {"WbCustomImage", nullptr},
    {"WbDropDownlist", WbDropDownlist_Register},
    {"WbCGI", WbCGI_Register},
    {"WbFileInputField", WbFileInputField_Register},
};

}  // namespace

// Both spans cover static constexpr arrays, so they stay valid for the program's life.
std::span<const TWbContainedUnit> WbPackageUnits() { return kContainedUnits; }

std::span<const TWbUnitEntry> WbPackageStartOrder() { return kStartOrder; }

void WbPackageStart() {
    // The table order is followed as written, so each unit starts after the units it uses.
    for (const TWbUnitEntry& unit : kStartOrder) unit.Start();
}

void WbPackageStop() {
    // The reverse walk stops each unit before the units it uses.
    for (auto unit = std::rbegin(kStartOrder); unit != std::rend(kStartOrder); ++unit)
        unit->Stop();
}

// The table keeps the Name pointer and the Requires data pointer, not copies, so both must outlive
// the description.
TWbPackageDescription::TWbPackageDescription(const char* Name,
                                             std::span<const char* const> Requires) {
    // The package itself comes first, with no Register procedure, and the contained units follow
    // in kContainedUnits order.
    FContains.push_back({Name, nullptr});
    FContains.insert(FContains.end(), std::begin(kContainedUnits), std::end(kContainedUnits));
    // Contains points into FContains, so the vector is fully built before the table takes its data
    // pointer and size. The contained count is the package entry plus every kContainedUnits entry,
    // while the unit count is the length of kStartOrder, which has no "ModuleInit".
    FTable = {
        .Size = sizeof(TWbPackageInfoTable),
        .Flags = WB_PACKAGE_MODULE | WB_PACKAGE_NEVER_BUILD,
        .Name = Name,
        .RequiresCount = static_cast<uint32_t>(Requires.size()),
        .Requires = Requires.data(),
        .ContainsCount = static_cast<uint32_t>(FContains.size()),
        .Contains = FContains.data(),
        .UnitCount = static_cast<uint32_t>(std::size(kStartOrder)),
        .Units = kStartOrder,
    };
}

}  // namespace wb
