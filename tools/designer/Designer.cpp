#include "designer/Designer.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>

#include "designer/ObjectText.h"
#include "designer/Palette.h"
#include "host/Arithmetic.h"
#include "wbforms/core/WbPage.h"
#include "wbforms/formfile/FormFile.h"
#include "wbforms/formfile/FormReader.h"
#include "wbforms/formfile/FormWriter.h"
#include "wbforms/formfile/Published.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/SysUtils.h"

namespace wbforms_designer {

using wb::Exception;
using wb::TComponent;
using wb::TControl;
using wb::TForm;
using wb::TWinControl;

namespace {

constexpr const char* kNewForm =
    "object Form1: TForm\n"
    "  Left = 0\n"
    "  Top = 0\n"
    "  Width = 640\n"
    "  Height = 480\n"
    "end\n";

// What the designer remembers of the latest versions, to tell a page what it missed.
constexpr size_t kLogDepth = 1000;

// Whether there is a file of that name; a name the system cannot look up is an error, not a
// new form that would later be saved over whatever lies there.
bool FileExists(const std::string& fileName) {
    struct stat status{};
    if (stat(fileName.c_str(), &status) == 0) return true;
    if (errno == ENOENT) return false;
    throw wb::EInOutError(fileName + ": cannot open: " + std::strerror(errno));
}

std::optional<std::string> ReadIfThere(const std::string& fileName) {
    if (!FileExists(fileName)) return std::nullopt;
    // Read as the other commands read a form file, so that a directory, an unreadable file
    // or one too large gets the same message.
    return wb::ReadFormFileText(fileName);
}

std::string DirectoryOf(const std::string& fileName) {
    const size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : fileName.substr(0, slash);
}

// Saving writes a new file beside the form file and renames it: the directory must take both.
void CheckWritableDirectory(const std::string& fileName) {
    const std::string directory = DirectoryOf(fileName);
    if (access(directory.c_str(), W_OK | X_OK) != 0)
        throw wb::EInOutError(fileName + ": cannot save in " + directory + ": " +
                              std::strerror(errno));
}

// What tells a file's new content without reading it: its identity, size and time of change.
std::string StatusOf(const std::string& fileName) {
    struct stat status{};
    if (stat(fileName.c_str(), &status) != 0) return {};
    return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino) + ":" +
           std::to_string(status.st_size) + ":" + std::to_string(status.st_mtim.tv_sec) + "." +
           std::to_string(status.st_mtim.tv_nsec);
}

std::string Key(const std::string& name) { return wb::UpperCase(name); }

// "WbText1", "WbText1 and WbText2", "WbText1 and 2 more": the names on the Undo button.
std::string NameList(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    if (names.size() == 1) return names[0];
    if (names.size() == 2) return names[0] + " and " + names[1];
    return names[0] + " and " + std::to_string(names.size() - 1) + " more";
}

// --- Components ------------------------------------------------------------------------------

// The first free name of the class's kind: TWbText gives WbText1, WbText2, ...
std::string NewName(const TForm& form, const std::string& className) {
    const std::string stem =
        className.size() > 1 && (className[0] == 'T' || className[0] == 't') ? className.substr(1)
                                                                              : className;
    for (int number = 1;; ++number) {
        const std::string name = stem + std::to_string(number);
        if (form.FindComponent(name) == nullptr && !wb::SameText(form.Name(), name)) return name;
    }
}

bool NameTaken(const TForm& form, const std::string& name) {
    return form.FindComponent(name) != nullptr || wb::SameText(form.Name(), name);
}

TWinControl& FindContainer(const TForm& form, const std::string& name) {
    TComponent& found = FindDesigned(form, name);
    auto* container = dynamic_cast<TWinControl*>(&found);
    if (container == nullptr) throw Exception(found.Name() + " cannot hold controls");
    return *container;
}

// Where Control's top-left corner lies on the form.
std::pair<int32_t, int32_t> OriginOnForm(const TForm& form, const TControl& control) {
    int32_t x = 0;
    int32_t y = 0;
    for (const TControl* at = &control; at != nullptr && at != &form; at = at->Parent()) {
        x = wb::WrapAdd(x, at->Left());
        y = wb::WrapAdd(y, at->Top());
    }
    return {x, y};
}

struct TRect {
    int32_t Left, Top, Width, Height;
    bool operator==(const TRect&) const = default;
};

TRect BoundsOf(const TComponent& component) {
    if (const auto* control = dynamic_cast<const TControl*>(&component))
        return {control->Left(), control->Top(), control->Width(), control->Height()};
    return {component.DesignLeft(), component.DesignTop(), 0, 0};
}

// The object that holds Component in the form file: its parent, or the form for what lies on
// nothing.
TComponent* HolderOf(const TForm& form, const TComponent& component) {
    if (&component == &form) return nullptr;
    if (const auto* control = dynamic_cast<const TControl*>(&component))
        if (control->Parent() != nullptr) return control->Parent();
    return const_cast<TForm*>(&form);
}

// The place of objects among their holder's objects. A few are found by looking through the
// holder's list; a holder asked about often (every object of the form noted) is indexed once.
class TPositions {
public:
    int32_t Of(const TForm& form, const TComponent& component) {
        const TComponent* holder = HolderOf(form, component);
        if (holder == nullptr) return 0;
        THolder& known = FHolders[holder];
        if (known.Asked++ == 0) known.Children = TextChildren(*holder);
        if (known.Asked > 8 && known.Index.empty())
            for (size_t i = 0; i < known.Children.size(); ++i)
                known.Index.emplace(known.Children[i], static_cast<int32_t>(i));
        if (!known.Index.empty()) {
            const auto found = known.Index.find(&component);
            return found == known.Index.end() ? 0 : found->second;
        }
        const auto found = std::find(known.Children.begin(), known.Children.end(), &component);
        return static_cast<int32_t>(found - known.Children.begin());
    }

private:
    struct THolder {
        std::vector<TComponent*> Children;
        std::unordered_map<const TComponent*, int32_t> Index;
        size_t Asked = 0;
    };
    std::unordered_map<const TComponent*, THolder> FHolders;
};

// Puts Component at Position among the objects of its holder in the form file, by taking the
// objects from there on out and putting them back in the new order (a container appends; the
// form writes what it owns in the order it owns it). Costs the objects after the place.
void PlaceAt(TForm& form, TComponent& component, int32_t position) {
    TComponent* holder = HolderOf(form, component);
    if (holder == nullptr) return;
    std::vector<TComponent*> order = TextChildren(*holder);
    const auto at = std::find(order.begin(), order.end(), &component);
    if (at == order.end()) return;
    const size_t from = static_cast<size_t>(at - order.begin());
    const size_t to = std::min(static_cast<size_t>(std::max(position, 0)), order.size() - 1);
    if (from == to) return;
    order.erase(at);
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), &component);
    const std::vector<TComponent*> moving(order.begin() + static_cast<std::ptrdiff_t>(std::min(from, to)),
                                          order.end());
    auto* container = holder->AsWinControl();
    for (TComponent* each : moving) {
        if (holder == &form) form.RemoveComponent(each);
        if (TControl* control = each->AsControl(); control != nullptr && control->Parent() == container)
            control->SetParent(nullptr);
    }
    // The form's controls keep the order it owns them in, so that the surface paints them as
    // the file lists them.
    for (TComponent* each : moving) {
        if (holder == &form) form.InsertComponent(each);
        if (TControl* control = each->AsControl(); control != nullptr && control->Parent() == nullptr)
            control->SetParent(container);
    }
}

// Through SetBounds, as a single move is: the component's clamp applies to every position.
void PlaceComponent(TComponent& component, const TRect& rect) {
    if (auto* control = dynamic_cast<TControl*>(&component)) {
        control->SetBounds(rect.Left, rect.Top, rect.Width, rect.Height);
    } else {
        component.SetDesignLeft(rect.Left);
        component.SetDesignTop(rect.Top);
    }
}

// A control's picture and its box on the surface are 1 to kLargestSide pixels across; a size
// the surface cannot show is refused when a change makes it, naming the property, whatever the
// change (a fit to a browser that shows nothing of an empty text, too).
void CheckSize(const TComponent& component, const char* property, int32_t before, int32_t after) {
    if (dynamic_cast<const TControl*>(&component) == nullptr || before == after) return;
    if (after >= 1 && after <= TDesigner::kLargestSide) return;
    throw Exception(component.Name() + ": " + property + ": " + std::to_string(after) +
                    " is not a size the designer can show (1 to " +
                    std::to_string(TDesigner::kLargestSide) + " pixels)");
}

void CheckSizes(const TComponent& component, const TRect& before, const TRect& after) {
    CheckSize(component, "Width", before.Width, after.Width);
    CheckSize(component, "Height", before.Height, after.Height);
}

// The form and everything in it, holders before what they hold, in file order.
void CollectAll(TComponent& component, std::vector<TComponent*>& all) {
    all.push_back(&component);
    for (TComponent* child : TextChildren(component)) CollectAll(*child, all);
}

int Depth(const TComponent& component) {
    int depth = 0;
    if (const auto* control = dynamic_cast<const TControl*>(&component))
        for (const TControl* at = control->Parent(); at != nullptr; at = at->Parent()) ++depth;
    return depth;
}

// What reading a state's text gives: the form itself for the form (which no form holds), else a
// form that holds the one object.
std::unique_ptr<TForm> ReadState(const TObjectState& state) {
    if (state.Parent.empty())
        return wb::ReadForm(state.Own + "end\n", "", {.IgnoreEvents = true, .Designing = true});
    return ReadBlocks(state.Own + "end\n");
}

const TComponent& ReadObject(const TForm& read, const TObjectState& state) {
    if (state.Parent.empty() || read.ComponentCount() != 1) return read;
    return *read.Components(0);
}

// --- The fingerprint of the form ---------------------------------------------------------------

uint64_t Mixed(uint64_t value) {
    value += 0x9E3779B97F4A7C15ULL;
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ULL;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBULL;
    return value ^ (value >> 31);
}

uint64_t Print(std::string_view text) { return Mixed(std::hash<std::string_view>()(text)); }

}  // namespace

// The sum of a print of every object's text and of every container's order of objects: the
// text of a form differs from another's exactly when an object's text or a container's order
// does, so a change re-counts only what it touched (and, when it added, removed or moved
// objects, the order of the containers they left and joined).
class TDesigner::TFingerprint {
public:
    uint64_t Of(const TForm& form, wb::TFormTextEncoding encoding) {
        FOrders.clear();
        std::vector<TComponent*> all;
        CollectAll(const_cast<TForm&>(form), all);
        uint64_t print = 0;
        for (const TComponent* component : all) {
            print += Print(OwnText(*component, encoding));
            if (dynamic_cast<const TWinControl*>(component) != nullptr) Recount(print, *component);
        }
        return print;
    }

    void Recount(uint64_t& print, const TComponent& container) {
        std::string order = container.Name();
        for (const TComponent* child : TextChildren(container)) {
            order += '\n';
            order += child->Name();
        }
        uint64_t& kept = FOrders[&container];
        print += Print(order) - kept;
        kept = Print(order);
    }

    void Forget(uint64_t& print, const TComponent* container) {
        const auto found = FOrders.find(container);
        if (found == FOrders.end()) return;
        print -= found->second;
        FOrders.erase(found);
    }

private:
    std::unordered_map<const TComponent*, uint64_t> FOrders;
};

// An object put into a state: the live one (nullptr: one to make) and the state (nullptr: one
// to delete).
struct TDesigner::TTarget {
    TComponent* Live = nullptr;
    const TObjectState* State = nullptr;
};

// An object a change may touch, as it was before.
struct TDesigner::TNoted {
    TComponent* Component = nullptr;
    TComponent* Holder = nullptr;
    TObjectState State;
    std::string ClassName;
    TRect Bounds{};
    int32_t Requests = -1;  // the control's repaint requests
};

// A change under way: what it may touch, as it was, and what it made and deleted.
struct TDesigner::TEdit {
    explicit TEdit(wb::TFormTextEncoding encoding) : Encoding(encoding) {}

    // The encoding of the form's text as the change begins: what the noted states are in.
    wb::TFormTextEncoding Encoding;
    std::string Label;
    // A change of the page's own (not a step taken back or made again): it is refused when it
    // touches what the page has not seen, and it becomes a step of the page's undo.
    bool NewStep = true;
    // It may add, delete, rename or move objects among containers or siblings: their places
    // are noted, and the order of the containers they left or joined is counted again.
    bool Structural = false;
    std::vector<TNoted> Noted;
    std::unordered_set<const TComponent*> IsNoted;
    // The repaint requests of the noted containers' controls that are not noted themselves.
    std::vector<std::pair<TControl*, int32_t>> Children;
    std::vector<TComponent*> Created;
    std::unordered_set<const TComponent*> Deleted;
    std::string Component;
    TPositions Positions;

    void Note(const TForm& form, TComponent& component) {
        if (!IsNoted.insert(&component).second) return;
        TNoted noted;
        noted.Component = &component;
        noted.Holder = HolderOf(form, component);
        noted.State = {component.Name(), OwnText(component, Encoding),
                       noted.Holder != nullptr ? noted.Holder->Name() : std::string(),
                       Structural ? Positions.Of(form, component) : -1};
        noted.ClassName = component.ClassName();
        noted.Bounds = BoundsOf(component);
        if (const auto* control = dynamic_cast<const TControl*>(&component))
            noted.Requests = control->RepaintRequests();
        Noted.push_back(std::move(noted));
    }

    // A container's colour repaints its controls too.
    void NoteChildren() {
        for (const TNoted& noted : Noted)
            if (auto* container = dynamic_cast<TWinControl*>(noted.Component))
                for (TControl* child : container->ControlList())
                    if (!IsNoted.contains(child)) Children.emplace_back(child, child->RepaintRequests());
    }
};

wb::TComponent& FindDesigned(const TForm& Form, const std::string& Name) {
    if (wb::SameText(Form.Name(), Name)) return const_cast<TForm&>(Form);
    if (TComponent* found = Form.FindComponent(Name)) return *found;
    throw Exception("no component named '" + Name + "'");
}

TDesigner::TDesigner(std::string FileName) : FPrinter(std::make_unique<TFingerprint>()) {
    Load(FileName);
}

TDesigner::~TDesigner() = default;

std::unique_ptr<TForm> TDesigner::Read(const std::string& text) const {
    return wb::ReadForm(text, FFileName, {.IgnoreEvents = true, .Designing = true});
}

// Everything is read and checked before anything of the form in hand goes.
void TDesigner::Load(const std::string& FileName) {
    std::optional<std::string> disk = ReadIfThere(FileName);
    CheckWritableDirectory(FileName);
    std::string warning;
    std::unique_ptr<TForm> form = wb::ReadForm(
        disk ? *disk : kNewForm, FileName,
        {.IgnoreEvents = true, .Designing = true,
         .Warn = [&warning](const std::string& message) { warning = message; }});
    const wb::TFormTextEncoding encoding = wb::FormEncoding(*form);
    auto printer = std::make_unique<TFingerprint>();
    const uint64_t print = printer->Of(*form, encoding);
    FFileName = FileName;
    FEncoding = encoding;
    FWarning = std::move(warning);
    FForm = std::move(form);
    FPrinter = std::move(printer);
    FPrint = FSavedPrint = print;
    FSaved = disk.has_value();
    FDiskText = std::move(disk);
    FDiskStatus = StatusOf(FFileName);
    FHistory.Clear();
    FRecovered.clear();
    FChangedAt.clear();
    FLog.clear();
    ++FVersion;
    ++FRevision;
    FLogFrom = FVersion + 1;
    FindRecoveries();
}

void TDesigner::Open(const std::string& FileName) { Load(FileName); }

std::string TDesigner::Text() const { return wb::WriteForm(*FForm); }

std::string TDesigner::UndoLabel(const std::string& Page) const {
    const TStep* step = FHistory.Undoable(Page);
    return step == nullptr ? std::string() : step->Label;
}

std::string TDesigner::RedoLabel(const std::string& Page) const {
    const TStep* step = FHistory.Redoable(Page);
    return step == nullptr ? std::string() : step->Label;
}

std::optional<std::vector<std::string>> TDesigner::ChangedSince(int64_t Version) const {
    if (Version >= FVersion) return std::vector<std::string>();
    if (Version + 1 < FLogFrom) return std::nullopt;
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (int64_t version = Version + 1; version <= FVersion; ++version)
        for (const std::string& name : FLog[static_cast<size_t>(version - FLogFrom)])
            if (seen.insert(Key(name)).second) names.push_back(name);
    return names;
}

void TDesigner::Logged(std::vector<std::string> Names) {
    ++FVersion;
    for (const std::string& name : Names) FChangedAt[Key(name)] = FVersion;
    FLog.push_back(std::move(Names));
    if (FLog.size() > kLogDepth) {
        FLog.pop_front();
        ++FLogFrom;
    }
}

TDesigner::TBasedOn::TBasedOn(TDesigner& Designer, std::optional<int64_t> Base, std::string Page)
    : FDesigner(Designer) {
    FDesigner.FBase = Base;
    FDesigner.FPage = std::move(Page);
}

TDesigner::TBasedOn::~TBasedOn() {
    FDesigner.FBase.reset();
    FDesigner.FPage.clear();
}

// --- Changes ---------------------------------------------------------------------------------

// The edit runs on the form itself; whatever it raises, the objects it noted are put back.
template <class Body>
TChange TDesigner::Apply(TEdit& Edit, const Body& body, bool Amend) {
    Edit.NoteChildren();
    try {
        body(Edit);
        return Commit(Edit, TChange{}, Amend);
    } catch (...) {
        Restore(Edit);
        throw;
    }
}

namespace {

// The objects' states after the change, and the step that leads there; the changed objects'
// texts must read back as they are.
struct TAfter {
    std::vector<TObjectStep> Objects;
    std::vector<std::string> Touched;
    std::vector<std::string> Removed;
};

void ReadsBack(const TObjectState& state, wb::TFormTextEncoding encoding) {
    std::unique_ptr<TForm> read;
    try {
        read = ReadState(state);
    } catch (const wb::EFormFileError& e) {
        throw Exception("the change cannot be stored in a form file: " + state.Name + ": " +
                        e.Reason());
    }
    if (OwnText(ReadObject(*read, state), encoding) != state.Own)
        throw Exception("the change cannot be stored in a form file: " + state.Name +
                        " reads back otherwise");
}

TObjectState StateOf(const TForm& form, const TComponent& component, TPositions* positions,
                     wb::TFormTextEncoding encoding) {
    const TComponent* holder = HolderOf(form, component);
    return {component.Name(), OwnText(component, encoding), holder != nullptr ? holder->Name() : std::string(),
            positions != nullptr ? positions->Of(form, component) : -1};
}

}  // namespace

// Only a page's Charset, or a page gone, changes the encoding of the form's text: any other
// change keeps it without a look at every component.
wb::TFormTextEncoding TDesigner::EncodingAfter(const TEdit& Edit) const {
    // A deleted object is gone: only its absence can be asked after.
    if (!Edit.Deleted.empty()) return wb::FormEncoding(*FForm);
    bool pages = false;
    for (const TNoted& noted : Edit.Noted)
        pages = pages || dynamic_cast<const wb::TWbPage*>(noted.Component) != nullptr;
    for (const TComponent* created : Edit.Created)
        pages = pages || dynamic_cast<const wb::TWbPage*>(created) != nullptr;
    return pages ? wb::FormEncoding(*FForm) : FEncoding;
}

// What changed is read off the noted objects and the new ones; nothing of the designer's own
// state changes before every check passed.
TChange TDesigner::Commit(TEdit& Edit, TChange Result, bool Amend) {
    const wb::TFormTextEncoding encoding = EncodingAfter(Edit);
    TAfter after;
    TPositions positions;
    TPositions* places = Edit.Structural ? &positions : nullptr;
    bool placesChanged = !Edit.Created.empty() || !Edit.Deleted.empty();
    for (const TNoted& noted : Edit.Noted) {
        TObjectStep object{noted.State, std::nullopt};
        if (!Edit.Deleted.contains(noted.Component)) {
            CheckSizes(*noted.Component, noted.Bounds, BoundsOf(*noted.Component));
            object.After = StateOf(*FForm, *noted.Component, places, encoding);
            if (object.After == object.Before) continue;
            if (object.After->Own != noted.State.Own) ReadsBack(*object.After, encoding);
            placesChanged = placesChanged || noted.Bounds != BoundsOf(*noted.Component) ||
                            object.After->Name != noted.State.Name ||
                            object.After->Parent != noted.State.Parent ||
                            object.After->Position != noted.State.Position;
            after.Touched.push_back(object.After->Name);
            if (object.After->Name != noted.State.Name) {
                after.Removed.push_back(noted.State.Name);
                // Its objects lie in a container of another name now.
                for (const TComponent* child : TextChildren(*noted.Component))
                    after.Touched.push_back(child->Name());
            }
        } else {
            after.Removed.push_back(noted.State.Name);
        }
        after.Objects.push_back(std::move(object));
    }
    for (TComponent* created : Edit.Created) {
        CheckSizes(*created, {}, BoundsOf(*created));
        TObjectStep object{std::nullopt, StateOf(*FForm, *created, &positions, encoding)};
        ReadsBack(*object.After, encoding);
        after.Touched.push_back(object.After->Name);
        after.Objects.push_back(std::move(object));
    }
    if (Edit.NewStep) {
        std::vector<std::string> names = after.Touched;
        names.insert(names.end(), after.Removed.begin(), after.Removed.end());
        RefuseStale(names);
    }

    // Checked: from here on the change stands.
    for (const TNoted& noted : Edit.Noted) {
        if (Edit.Deleted.contains(noted.Component)) continue;
        if (const auto* control = dynamic_cast<const TControl*>(noted.Component);
            control != nullptr && control->RepaintRequests() > noted.Requests)
            Result.Repainted.push_back(control->Name());
    }
    for (const auto& [child, requests] : Edit.Children)
        if (child->RepaintRequests() > requests) Result.Repainted.push_back(child->Name());
    for (TComponent* created : Edit.Created) Result.Repainted.push_back(created->Name());
    Result.SurfaceChanged = placesChanged || !Result.Repainted.empty();
    if (Result.SurfaceChanged) ++FRevision;
    Result.Component = Edit.Component;
    if (after.Objects.empty()) return Result;

    const bool recoded = encoding != FEncoding;
    if (recoded) {
        // Every object's text is now written otherwise: the print is counted anew.
        FEncoding = encoding;
        FPrint = FPrinter->Of(*FForm, FEncoding);
    } else {
        for (const TObjectStep& object : after.Objects) {
            if (object.Before) FPrint -= Print(object.Before->Own);
            if (object.After) FPrint += Print(object.After->Own);
        }
    }
    if (!recoded && Edit.Structural) {

        std::unordered_set<const TComponent*> recount;
        for (const TNoted& noted : Edit.Noted) {
            if (noted.Holder != nullptr && !Edit.Deleted.contains(noted.Holder))
                recount.insert(noted.Holder);
            if (Edit.Deleted.contains(noted.Component)) {
                FPrinter->Forget(FPrint, noted.Component);
                continue;
            }
            recount.insert(noted.Component);
            recount.insert(HolderOf(*FForm, *noted.Component));
        }
        for (TComponent* created : Edit.Created) {
            recount.insert(created);
            recount.insert(HolderOf(*FForm, *created));
        }
        for (const TComponent* each : recount)
            if (each != nullptr && dynamic_cast<const TWinControl*>(each) != nullptr)
                FPrinter->Recount(FPrint, *each);
    }

    std::vector<std::string> changed = after.Touched;
    changed.insert(changed.end(), after.Removed.begin(), after.Removed.end());
    Logged(std::move(changed));
    Result.Touched = std::move(after.Touched);
    Result.Removed = std::move(after.Removed);
    if (Edit.NewStep)
        FHistory.Add({FPage, Edit.Label, FVersion, std::move(after.Objects), {}, {}}, Amend);
    return Result;
}


// Best effort: the noted objects were in a form that read back, so putting them back as they
// were succeeds unless the system fails; the message of the failed change is what the user sees.
void TDesigner::Restore(TEdit& Edit) {
    for (auto made = Edit.Created.rbegin(); made != Edit.Created.rend(); ++made)
        if (Edit.Deleted.insert(*made).second) delete *made;
    std::vector<TTarget> targets;
    for (const TNoted& noted : Edit.Noted)
        targets.push_back({Edit.Deleted.contains(noted.Component) ? nullptr : noted.Component,
                           &noted.State});
    TEdit scratch(FEncoding);
    try {
        PutTargets(scratch, targets);
    } catch (const Exception&) {
    }
}

// The objects of a step, found by the names the other side of the step gives them.
void TDesigner::PutStates(TEdit& Edit, const std::vector<TObjectStep>& Objects, bool Back) {
    std::vector<TTarget> targets;
    for (const TObjectStep& object : Objects) {
        const std::optional<TObjectState>& from = Back ? object.After : object.Before;
        const std::optional<TObjectState>& to = Back ? object.Before : object.After;
        TComponent* live = nullptr;
        if (from) {
            live = FForm->FindComponent(from->Name);
            if (live == nullptr && from->Parent.empty()) live = FForm.get();
            if (live == nullptr) throw Exception(from->Name + " is no longer there");
        }
        targets.push_back({live, to ? &*to : nullptr});
    }
    for (const TTarget& target : targets)
        if (target.Live != nullptr) Edit.Note(*FForm, *target.Live);
    PutTargets(Edit, targets);
}

// Deletes what has no state (innermost first), renames, makes what has no live object
// (holders first), moves what changed holder, puts each object at its place among its
// siblings and gives it its properties.
void TDesigner::PutTargets(TEdit& Edit, std::vector<TTarget>& Targets) {
    std::vector<TComponent*> doomed;
    for (const TTarget& target : Targets)
        if (target.Live != nullptr && target.State == nullptr) doomed.push_back(target.Live);
    const std::unordered_set<const TComponent*> going(doomed.begin(), doomed.end());
    for (const TComponent* each : doomed)
        for (const TComponent* child : TextChildren(*each))
            if (!going.contains(child))
                throw Exception(each->Name() + " holds " + child->Name() +
                                ", which another change put there since");
    std::stable_sort(doomed.begin(), doomed.end(), [](const TComponent* a, const TComponent* b) {
        return Depth(*a) > Depth(*b);
    });
    for (TComponent* each : doomed) {
        Edit.Deleted.insert(each);
        delete each;
    }

    std::vector<TTarget*> renamed;
    std::vector<TTarget*> waiting;
    for (TTarget& target : Targets) {
        if (target.State == nullptr) continue;
        if (target.Live == nullptr)
            waiting.push_back(&target);
        else if (target.Live->Name() != target.State->Name)
            renamed.push_back(&target);
    }
    Rename(renamed);
    Make(Edit, std::move(waiting));

    std::vector<TTarget*> placed;
    for (TTarget& target : Targets) {
        if (target.State == nullptr || target.Live == FForm.get()) continue;
        TControl* control = target.Live->AsControl();
        if (control != nullptr &&
            !wb::SameText(HolderOf(*FForm, *control)->Name(), target.State->Parent)) {
            control->SetParent(&FindContainer(*FForm, target.State->Parent));
            const TRect rect = BoundsOf(*control);
            control->SetBounds(rect.Left, rect.Top, rect.Width, rect.Height);
        }
        if (target.State->Position >= 0) placed.push_back(&target);
    }
    std::stable_sort(placed.begin(), placed.end(), [](const TTarget* a, const TTarget* b) {
        return a->State->Position < b->State->Position;
    });
    for (const TTarget* target : placed) PlaceAt(*FForm, *target->Live, target->State->Position);

    for (const TTarget& target : Targets)
        if (target.State != nullptr && OwnText(*target.Live, FEncoding) != target.State->Own) {
            const std::unique_ptr<TForm> read = ReadState(*target.State);
            CopyProperties(ReadObject(*read, *target.State), *target.Live);
        }
}

// Several objects may swap names: each first takes a name of its own.
void TDesigner::Rename(std::vector<TTarget*>& Renamed) {
    if (Renamed.size() > 1)
        for (size_t i = 0; i < Renamed.size(); ++i) {
            std::string name = "WbRenaming" + std::to_string(i + 1);
            while (NameTaken(*FForm, name)) name += "_";
            Renamed[i]->Live->SetName(name);
        }
    for (TTarget* target : Renamed) {
        const std::string& name = target->State->Name;
        const TComponent* holder = FForm->FindComponent(name);
        if ((holder != nullptr && holder != target->Live) ||
            (target->Live != FForm.get() && wb::SameText(FForm->Name(), name)))
            throw Exception("A component named " + name + " already exists");
        target->Live->SetName(name);
    }
}

// Each new object is read from its text and given to the form once its holder is there.
void TDesigner::Make(TEdit& Edit, std::vector<TTarget*> Waiting) {
    const auto there = [&](const std::string& name) {
        return wb::SameText(FForm->Name(), name) || FForm->FindComponent(name) != nullptr;
    };
    while (!Waiting.empty()) {
        const size_t before = Waiting.size();
        std::erase_if(Waiting, [&](TTarget* target) {
            if (!there(target->State->Parent)) return false;
            const std::unique_ptr<TForm> read = ReadBlocks(target->State->Own + "end\n");
            std::unique_ptr<TComponent> made(read->Components(0));
            read->RemoveComponent(made.get());
            FForm->InsertComponent(made.get());
            TComponent* component = made.release();
            Edit.Created.push_back(component);
            if (TControl* control = component->AsControl())
                control->SetParent(&FindContainer(*FForm, target->State->Parent));
            target->Live = component;
            return true;
        });
        if (Waiting.size() == before)
            throw Exception(Waiting.front()->State->Name + " cannot be put back: no component named '" +
                            Waiting.front()->State->Parent + "'");
    }
}

// A page that has not seen a component's latest change would undo it unseen: its change is
// refused, naming what changed, and the page reloads those components.
void TDesigner::RefuseStale(const std::vector<std::string>& Names) const {
    if (!FBase) return;
    std::vector<std::string> stale;
    for (const std::string& name : Names)
        if (const auto found = FChangedAt.find(Key(name));
            found != FChangedAt.end() && found->second > *FBase &&
            std::find(stale.begin(), stale.end(), name) == stale.end())
            stale.push_back(name);
    if (stale.empty()) return;
    std::string message;
    for (const std::string& name : stale) message += (message.empty() ? "" : ", ") + name;
    message += stale.size() == 1 ? " was" : " were";
    message += " changed in another page since this page last heard of the form: nothing was "
               "changed; the page now shows the form as it is";
    throw EStaleChange(std::move(message), std::move(stale));
}

// --- The changes -------------------------------------------------------------------------------

TChange TDesigner::Create(const std::string& ClassName, const std::string& ParentName,
                          int32_t Left, int32_t Top,
                          const TLanded& Landed) {
    const wb::TPaletteEntry* entry = FindPaletteEntry(ClassName);
    const wb::TPublishedClass* componentClass = entry == nullptr ? nullptr : entry->ComponentClass;
    if (componentClass == nullptr || componentClass->Factory() == nullptr)
        throw Exception("'" + ClassName + "' is not on the palette");
    TWinControl& container = FindContainer(*FForm, ParentName);
    const bool firstPage = FirstPage() == nullptr;
    TEdit edit(FEncoding);
    edit.Structural = true;
    return Apply(edit, [&](TEdit& e) {
        std::unique_ptr<TComponent> component(componentClass->Factory()(nullptr));
        FForm->InsertComponent(component.get());
        TComponent* made = component.release();
        e.Created.push_back(made);
        made->SetName(NewName(*FForm, componentClass->Name()));
        // A form's first page declares UTF-8: the designer's new forms hold any character.
        if (auto* page = dynamic_cast<wb::TWbPage*>(made); page != nullptr && firstPage)
            page->SetCharset("UTF-8");
        if (auto* control = dynamic_cast<TControl*>(made)) {
            control->SetParent(&container);
            control->SetBounds(Left, Top, control->Width(), control->Height());
            if (Landed) {
                // A box that grows moves the neighbours it covers, and grows the containers
                // that no longer hold it, which move theirs, up to the page.
                const auto noteAround = [&] {
                    for (TWinControl* at = &container; at != nullptr && at != FForm.get();
                         at = at->Parent()) {
                        e.Note(*FForm, *at);
                        for (TControl* child : at->ControlList())
                            if (child != control) e.Note(*FForm, *child);
                        if (dynamic_cast<wb::TWbPage*>(at) != nullptr) break;
                    }
                };
                Landed(*control, noteAround);
            }
        } else {
            const auto [x, y] = OriginOnForm(*FForm, container);
            made->SetDesignLeft(wb::WrapAdd(x, Left));
            made->SetDesignTop(wb::WrapAdd(y, Top));
        }
        e.Component = made->Name();
        e.Label = "Drop " + made->Name();
    });
}

TChange TDesigner::SetBounds(const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                             int32_t Height) {
    return SetBounds(std::vector<TBounds>{{Name, Left, Top, Width, Height}});
}

TChange TDesigner::SetBounds(const std::vector<TBounds>& Bounds) {
    TEdit edit(FEncoding);
    std::vector<std::string> names;
    bool sized = false;
    for (const TBounds& bounds : Bounds) {
        TComponent& component = FindDesigned(*FForm, bounds.Name);
        const TRect now = BoundsOf(component);
        sized = sized || (component.AsControl() != nullptr &&
                          (now.Width != bounds.Width || now.Height != bounds.Height));
        edit.Note(*FForm, component);
        names.push_back(component.Name());
    }
    edit.Label = (sized ? "Size " : "Move ") + NameList(names);
    edit.Component = names.empty() ? std::string() : names.front();
    return Apply(edit, [&](TEdit&) {
        for (size_t i = 0; i < Bounds.size(); ++i)
            PlaceComponent(*edit.Noted[i].Component,
                           {Bounds[i].Left, Bounds[i].Top, Bounds[i].Width, Bounds[i].Height});
    });
}

TChange TDesigner::Nudge(const std::vector<std::string>& Names, int32_t Dx, int32_t Dy,
                         int32_t Dw, int32_t Dh) {
    TEdit edit(FEncoding);
    std::vector<std::string> names;
    std::vector<TRect> targets;
    for (const std::string& name : Names) {
        TComponent& component = FindDesigned(*FForm, name);
        const TRect now = BoundsOf(component);
        const bool control = component.AsControl() != nullptr;
        const TRect next{wb::WrapAdd(now.Left, Dx), wb::WrapAdd(now.Top, Dy),
                         control ? wb::WrapAdd(now.Width, Dw) : 0,
                         control ? wb::WrapAdd(now.Height, Dh) : 0};
        const size_t before = edit.Noted.size();
        edit.Note(*FForm, component);
        if (edit.Noted.size() == before) continue;
        names.push_back(component.Name());
        targets.push_back(next);
    }
    edit.Label = (Dw != 0 || Dh != 0 ? "Size " : "Move ") + NameList(names);
    edit.Component = names.empty() ? std::string() : names.front();
    return Apply(edit, [&](TEdit&) {
        for (size_t i = 0; i < targets.size(); ++i) PlaceComponent(*edit.Noted[i].Component, targets[i]);
    });
}

TChange TDesigner::Reparent(const std::string& Name, const std::string& ParentName,
                            int32_t Left, int32_t Top) {
    auto* control = dynamic_cast<TControl*>(&FindDesigned(*FForm, Name));
    if (control == nullptr || control == FForm.get())
        throw Exception(Name + " is not a control: it has no container");
    TWinControl& container = FindContainer(*FForm, ParentName);
    for (const TControl* at = &container; at != nullptr; at = at->Parent())
        if (at == control) throw Exception(control->Name() + " cannot be put inside itself");
    TEdit edit(FEncoding);
    edit.Structural = true;
    edit.Note(*FForm, *control);
    edit.Component = control->Name();
    edit.Label = "Move " + control->Name() + " into " + container.Name();
    return Apply(edit, [&](TEdit&) {
        control->SetParent(&container);
        control->SetBounds(Left, Top, control->Width(), control->Height());
    });
}

TChange TDesigner::Reorder(const std::string& Name, TOrder Where) {
    TComponent& component = FindDesigned(*FForm, Name);
    const TComponent* holder = HolderOf(*FForm, component);
    if (holder == nullptr) throw Exception("the form has no place among other components");
    TEdit edit(FEncoding);
    edit.Structural = true;
    edit.Note(*FForm, component);
    const int32_t now = edit.Noted.front().State.Position;
    const int32_t last = static_cast<int32_t>(TextChildren(*holder).size()) - 1;
    int32_t position = 0;
    switch (Where) {
        case TOrder::Front:
            position = last;
            edit.Label = "Bring " + component.Name() + " to front";
            break;
        case TOrder::Back:
            position = 0;
            edit.Label = "Send " + component.Name() + " to back";
            break;
        case TOrder::Forward:
            position = std::min(now + 1, last);
            edit.Label = "Bring " + component.Name() + " forward";
            break;
        case TOrder::Backward:
            position = std::max(now - 1, 0);
            edit.Label = "Send " + component.Name() + " backward";
            break;
    }
    edit.Component = component.Name();
    return Apply(edit, [&](TEdit&) { PlaceAt(*FForm, component, position); });
}

TChange TDesigner::SetProperty(const std::string& Name, const std::string& Path,
                               const TPropertyValue& Value) {
    return SetProperty(std::vector<std::string>{Name}, Path, Value);
}

TChange TDesigner::SetProperty(const std::vector<std::string>& Names, const std::string& Path,
                               const TPropertyValue& Value) {
    const bool renaming = wb::SameText(Path, "Name");
    if (renaming && Names.size() != 1) throw Exception("Name: one component at a time");
    TEdit edit(FEncoding);
    edit.Structural = renaming;
    std::vector<std::string> names;
    for (const std::string& name : Names) {
        TComponent& component = FindDesigned(*FForm, name);
        const size_t before = edit.Noted.size();
        edit.Note(*FForm, component);
        if (edit.Noted.size() > before) names.push_back(component.Name());
    }
    if (names.empty()) throw Exception("there is no component to set " + Path + " of");
    edit.Component = names.front();
    edit.Label = (renaming ? "Rename " : "Set " + Path + " of ") + NameList(names);
    return Apply(edit, [&](TEdit& e) {
        for (const TNoted& noted : e.Noted) {
            TComponent& component = *noted.Component;
            if (renaming) {
                const auto* name = std::get_if<std::string>(&Value);
                if (name == nullptr || name->empty())
                    throw Exception(component.Name() + ": Name: expected a name");
                const bool taken = &component == FForm.get() ? FForm->FindComponent(*name) != nullptr
                                                             : wb::SameText(FForm->Name(), *name);
                if (taken) throw Exception("A component named " + *name + " already exists");
                component.SetName(*name);
                e.Component = component.Name();
                e.Label += " to " + component.Name();
                continue;
            }
            SetPath(component, Path, Value);
        }
    });
}

TChange TDesigner::Delete(const std::string& Name) {
    return Delete(std::vector<std::string>{Name});
}

// A component inside another one that goes goes with it, and only once; each is noted before
// what is inside it, so that putting them back makes holders first.
TChange TDesigner::Delete(const std::vector<std::string>& Names) {
    std::vector<TComponent*> named;
    std::vector<std::string> names;
    for (const std::string& name : Names) {
        TComponent& component = FindDesigned(*FForm, name);
        if (&component == FForm.get()) throw Exception("the form itself cannot be deleted");
        named.push_back(&component);
        names.push_back(component.Name());
    }
    // A component inside another named one goes with it.
    const std::unordered_set<const TComponent*> all(named.begin(), named.end());
    std::erase_if(named, [&](const TComponent* component) {
        const auto* control = dynamic_cast<const TControl*>(component);
        for (const TControl* at = control ? control->Parent() : nullptr; at != nullptr;
             at = at->Parent())
            if (all.contains(at)) return true;
        return false;
    });
    std::vector<TComponent*> noted;
    for (TComponent* component : named) CollectAll(*component, noted);
    TEdit edit(FEncoding);
    edit.Structural = true;
    for (TComponent* each : noted) edit.Note(*FForm, *each);
    const std::vector<TComponent*> doomed(noted.rbegin(), noted.rend());
    edit.Component = names.empty() ? std::string() : names.front();
    edit.Label = "Delete " + NameList(names);
    return Apply(edit, [&](TEdit& e) {
        for (TComponent* each : doomed)
            if (e.Deleted.insert(each).second) delete each;
    });
}

std::string TDesigner::Copy(const std::vector<std::string>& Names) const {
    std::vector<const TComponent*> named;
    for (const std::string& name : Names) {
        const TComponent& component = FindDesigned(*FForm, name);
        if (&component != FForm.get()) named.push_back(&component);
    }
    std::string text;
    for (const TComponent* component : named) {
        bool inside = false;
        if (const auto* control = dynamic_cast<const TControl*>(component))
            for (const TControl* at = control->Parent(); at != nullptr && !inside; at = at->Parent())
                inside = std::find(named.begin(), named.end(), at) != named.end();
        if (!inside && text.find("object " + component->Name() + ":") == std::string::npos)
            text += BlockText(*component, FEncoding);
    }
    return text;
}

namespace {

// The pasted text as objects on a form of their own; a fault is told in the text's own lines.
std::unique_ptr<TForm> ReadPasted(const std::string& text, wb::TFormTextEncoding encoding) {
    try {
        return ReadBlocks(text, encoding);
    } catch (const wb::EFormFileError& e) {
        if (e.Line() == 0) throw Exception("the pasted text is not a form file's objects: " + e.Reason());
        throw Exception("the pasted text is not a form file's objects: line " +
                        std::to_string(e.Line()) + ", column " + std::to_string(e.Column()) + ": " +
                        e.Reason());
    }
}

// A form file's carriage returns are blanks between tokens, never inside a string.
std::string WithoutReturns(std::string text) {
    std::erase(text, '\r');
    return text;
}

}  // namespace

TChange TDesigner::Paste(const std::string& Fragment, const std::string& ParentName, int32_t Dx,
                         int32_t Dy, bool KeepNames) {
    const std::string fragment = WithoutReturns(Fragment);
    const std::vector<TTextObject> objects = ParseFormText(fragment);
    if (objects.empty()) throw Exception("there is nothing to paste");
    if (objects.size() > kMaxPasted)
        throw Exception("the pasted text holds " + std::to_string(objects.size()) +
                        " objects; a paste takes at most " + std::to_string(kMaxPasted));
    TWinControl& container = FindContainer(*FForm, ParentName);
    std::vector<std::string> created;
    const std::string renamed = RenameFragment(
        fragment, Dx, Dy, [&](const std::string& name) { return NameTaken(*FForm, name); },
        KeepNames, created);
    const std::unique_ptr<TForm> pasted = ReadPasted(renamed, FEncoding);
    TEdit edit(FEncoding);
    edit.Structural = true;
    edit.Label = "Paste " + NameList(created);
    edit.Component = created.empty() ? std::string() : created.front();
    TChange result = Apply(edit, [&](TEdit& e) {
        const std::vector<TComponent*> top = TextChildren(*pasted);
        while (pasted->ComponentCount() > 0) {
            TComponent* each = pasted->Components(0);
            pasted->RemoveComponent(each);
            std::unique_ptr<TComponent> owned(each);
            FForm->InsertComponent(each);
            e.Created.push_back(owned.release());
        }
        for (TComponent* each : top) {
            TControl* control = each->AsControl();
            if (control == nullptr) continue;
            try {
                control->SetParent(&container);
            } catch (const Exception& failure) {
                throw Exception("Cannot paste " + control->Name() + " into " + container.Name() +
                                ": " + failure.Message());
            }
            control->SetBounds(control->Left(), control->Top(), control->Width(), control->Height());
        }
    });
    result.Created = std::move(created);
    return result;
}

TChange TDesigner::Change(const std::function<std::string(TForm& Form)>& Edit,
                          const std::string& Label, bool Amend) {
    std::vector<TComponent*> all;
    CollectAll(*FForm, all);
    TEdit edit(FEncoding);
    edit.Structural = true;
    edit.Label = Label;
    for (TComponent* each : all) edit.Note(*FForm, *each);
    return Apply(
        edit,
        [&](TEdit& e) {
            e.Component = Edit(*FForm);
            std::vector<TComponent*> now;
            CollectAll(*FForm, now);
            for (TComponent* each : now)
                if (!e.IsNoted.contains(each)) e.Created.push_back(each);
            const std::unordered_set<const TComponent*> there(now.begin(), now.end());
            for (const TNoted& noted : e.Noted)
                if (!there.contains(noted.Component)) e.Deleted.insert(noted.Component);
        },
        Amend);
}

// --- Undo and redo -----------------------------------------------------------------------------

// A step can be taken back (or made again) only over the form it left: an object of it that
// another page changed since would lose that change. The objects are compared as they are with
// what the step left (their places among siblings aside, which other pages' objects shift).
// Such a step is dropped from the page's undo.
void TDesigner::RefuseConflict(const TStep& Step, bool Back) const {
    std::vector<std::string> changed;
    if (Step.TextBefore) {
        if (Text() != (Back ? *Step.TextAfter : *Step.TextBefore)) changed.push_back("the form");
    }
    for (const TObjectStep& object : Step.Objects) {
        const std::optional<TObjectState>& from = Back ? object.After : object.Before;
        const std::optional<TObjectState>& to = Back ? object.Before : object.After;
        if (!from) {
            if (to && NameTaken(*FForm, to->Name)) changed.push_back(to->Name);
            continue;
        }
        const TComponent* live = FForm->FindComponent(from->Name);
        if (live == nullptr && from->Parent.empty()) live = FForm.get();
        const TComponent* holder = live == nullptr ? nullptr : HolderOf(*FForm, *live);
        if (live == nullptr || OwnText(*live, FEncoding) != from->Own ||
            (holder == nullptr ? std::string() : holder->Name()) != from->Parent)
            changed.push_back(from->Name);
    }
    if (changed.empty()) return;
    throw Exception("\"" + Step.Label + "\" cannot be " + (Back ? "taken back" : "made again") +
                    ": " + NameList(changed) + (changed.size() == 1 ? " was" : " were") +
                    " changed since, in another page");
}

TChange TDesigner::Step(bool Back) {
    const TStep* step = Back ? FHistory.Undoable(FPage) : FHistory.Redoable(FPage);
    if (step == nullptr) throw Exception(Back ? "there is nothing to undo" : "there is nothing to redo");
    try {
        RefuseConflict(*step, Back);
    } catch (const Exception&) {
        if (Back) FHistory.DropUndoable(FPage);
        throw;
    }
    TChange result;
    if (step->TextBefore) {
        result = ReplaceWhole(Back ? *step->TextBefore : *step->TextAfter, std::string());
    } else {
        TEdit edit(FEncoding);
        edit.Structural = true;
        edit.NewStep = false;
        result = Apply(edit, [&](TEdit& e) { PutStates(e, step->Objects, Back); });
    }
    if (Back)
        FHistory.Undone(FPage, FVersion);
    else
        FHistory.Redone(FPage, FVersion);
    return result;
}

TChange TDesigner::Undo() { return Step(true); }

TChange TDesigner::Redo() { return Step(false); }

// --- The whole form --------------------------------------------------------------------------

// A form read from another text (a rescue file, the file on disk, a step of such a change taken
// back): it costs what the form does. Label empty: a step taken back or made again.
TChange TDesigner::ReplaceWhole(std::string Text, const std::string& Label) {
    std::unique_ptr<TForm> fresh = Read(Text);
    std::string before = wb::WriteForm(*FForm);
    std::string after = wb::WriteForm(*fresh);
    const TTextDiff diff = DiffFormTexts(ParseFormText(before), ParseFormText(after));
    if (!Label.empty()) {
        std::vector<std::string> names = diff.Changed;
        names.insert(names.end(), diff.Removed.begin(), diff.Removed.end());
        RefuseStale(names);
    }
    FEncoding = wb::FormEncoding(*fresh);
    auto printer = std::make_unique<TFingerprint>();
    FPrint = printer->Of(*fresh, FEncoding);
    FPrinter = std::move(printer);
    FForm = std::move(fresh);
    std::vector<std::string> changed = diff.Changed;
    changed.insert(changed.end(), diff.Removed.begin(), diff.Removed.end());
    Logged(std::move(changed));
    ++FRevision;
    if (!Label.empty())
        FHistory.Add({FPage, Label, FVersion, {}, std::move(before), std::move(after)}, false);
    TChange result;
    result.Touched = diff.Changed;
    result.Removed = diff.Removed;
    result.Repainted = diff.Changed;
    result.SurfaceChanged = true;
    return result;
}

// --- Files -----------------------------------------------------------------------------------

// The form's text, read back first: a text that would not load again is never written.
std::string TDesigner::TextToSave() const {
    const std::string text = Text();
    try {
        Read(text);
    } catch (const Exception& e) {
        throw Exception("the form is not saved: its text does not read back as a form: " +
                        e.Message());
    }
    return text;
}

void TDesigner::Save(bool Overwrite) {
    const std::string text = TextToSave();
    if (!Overwrite && ReadIfThere(FFileName) != FDiskText)
        throw EChangedOnDisk(FFileName + " changed on disk since the designer " +
                             (FSaved ? "opened or saved it" : "started") +
                             ": saving now replaces those changes");
    wb::ReplaceFile(FFileName, text);
    FSavedPrint = FPrint;
    FDiskText = text;
    FDiskStatus = StatusOf(FFileName);
    FSaved = true;
    // What the recovered rescue files held is in the file now.
    for (const std::string& file : FRecovered) std::remove(file.c_str());
    FRecovered.clear();
}

void TDesigner::SaveAs(const std::string& FileName, bool Overwrite) {
    CheckWritableDirectory(FileName);
    if (!Overwrite && FileExists(FileName))
        throw EChangedOnDisk(FileName + " exists: saving as it replaces that file");
    const std::string text = TextToSave();
    wb::ReplaceFile(FileName, text);
    FFileName = FileName;
    FSavedPrint = FPrint;
    FDiskText = text;
    FDiskStatus = StatusOf(FFileName);
    FSaved = true;
    FRecovered.clear();
    FindRecoveries();
}

bool TDesigner::ChangedOnDisk() {
    const std::string status = StatusOf(FFileName);
    if (status == FDiskStatus) return FDiskChanged;
    FDiskStatus = status;
    try {
        FDiskChanged = ReadIfThere(FFileName) != FDiskText;
    } catch (const Exception&) {
        FDiskChanged = true;
    }
    return FDiskChanged;
}

TChange TDesigner::ReloadFromDisk() {
    std::optional<std::string> disk = ReadIfThere(FFileName);
    if (!disk) throw Exception(FFileName + " is no longer on disk");
    TChange result = ReplaceWhole(*disk, "Reload " + FFileName.substr(FFileName.rfind('/') + 1));
    FDiskText = std::move(disk);
    FDiskStatus = StatusOf(FFileName);
    FDiskChanged = false;
    FSavedPrint = FPrint;
    FSaved = true;
    return result;
}

// FileName.unsaved, FileName.unsaved-2, ...: what KeepUnsavedWork leaves, in any number.
void TDesigner::FindRecoveries() {
    FRecoveries.clear();
    const std::string directory = DirectoryOf(FFileName);
    const size_t slash = FFileName.rfind('/');
    const std::string prefix = slash == std::string::npos ? "" : FFileName.substr(0, slash + 1);
    const std::string base = FFileName.substr(prefix.size()) + ".unsaved";
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr) return;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (!name.starts_with(base)) continue;
        const std::string rest = name.substr(base.size());
        if (!rest.empty() && (rest.size() < 2 || rest[0] != '-' ||
                              rest.find_first_not_of("0123456789", 1) != std::string::npos))
            continue;
        const std::string file = prefix + name;
        struct stat status{};
        if (stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode))
            FRecoveries.push_back({file, status.st_mtim.tv_sec});
    }
    closedir(listing);
    std::sort(FRecoveries.begin(), FRecoveries.end(), [](const TRescueFile& a, const TRescueFile& b) {
        return a.Time != b.Time ? a.Time > b.Time : a.File < b.File;
    });
}

TChange TDesigner::Recover(const std::string& File) {
    const auto found = std::find_if(FRecoveries.begin(), FRecoveries.end(),
                                    [&](const TRescueFile& rescue) { return rescue.File == File; });
    if (found == FRecoveries.end()) throw Exception("there are no unsaved changes in " + File);
    const std::string text = wb::ReadFormFileText(File);
    TChange result = ReplaceWhole(text, "Recover " + File.substr(File.rfind('/') + 1));
    FRecoveries.erase(found);
    FRecovered.push_back(File);
    return result;
}

void TDesigner::DiscardRecovery(const std::string& File) {
    const auto found = std::find_if(FRecoveries.begin(), FRecoveries.end(),
                                    [&](const TRescueFile& rescue) { return rescue.File == File; });
    if (found == FRecoveries.end()) throw Exception("there are no unsaved changes in " + File);
    if (std::remove(File.c_str()) != 0 && errno != ENOENT)
        throw wb::EInOutError(File + ": cannot delete: " + std::strerror(errno));
    FRecoveries.erase(found);
}

std::string TDesigner::RescueFile() const {
    const std::string rescue = FFileName + ".unsaved";
    for (int number = 1;; ++number) {
        const std::string file = number == 1 ? rescue : rescue + "-" + std::to_string(number);
        if (!FileExists(file) ||
            std::find(FRecovered.begin(), FRecovered.end(), file) != FRecovered.end())
            return file;
    }
}

wb::TWbPage* TDesigner::FirstPage() const {
    for (int32_t i = 0; i < FForm->ComponentCount(); ++i)
        if (auto* page = dynamic_cast<wb::TWbPage*>(FForm->Components(i))) return page;
    return nullptr;
}

}  // namespace wbforms_designer
