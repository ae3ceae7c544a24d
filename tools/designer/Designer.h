#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "designer/FormText.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/Forms.h"

namespace wb {
class TWbPage;
}

namespace wbforms_designer {

// A value the object inspector gives a property: a number (Integer, Color, Enumeration by
// index), a Boolean, a text (String, Event handler name, Enumeration or Color by name) or lines
// (Strings).
using TPropertyValue = std::variant<int64_t, bool, std::string, std::vector<std::string>>;

// What a change did, as the design surface needs to know it.
struct TChange {
    // The component the change made or touched (Create: the new component's name).
    std::string Component;
    // The components a paste or duplicate made, at the top of what was pasted.
    std::vector<std::string> Created;
    // The components that are new or differ in any property, their parent or their place among
    // their siblings, in form order; and the ones that are gone.
    std::vector<std::string> Touched;
    std::vector<std::string> Removed;
    // The components that asked to be repainted (their RepaintRequests rose), in form order.
    std::vector<std::string> Repainted;
    // Whether the picture of the form changed: a repaint was asked for, or a component was
    // added, removed, renamed, moved or sized. The surface revision counts these.
    bool SurfaceChanged = false;
};

// A place and size for one component.
struct TBounds {
    std::string Name;
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// The form file changed on disk since the designer opened or saved it: saving would lose
// someone's work unless the user says so.
class EChangedOnDisk : public wb::Exception {
public:
    using wb::Exception::Exception;
};

// A change made on a view of the form that is older than the components it touches: another
// page changed them after the version the change was based on. Changed names them.
class EStaleChange : public wb::Exception {
public:
    EStaleChange(std::string Message, std::vector<std::string> Changed)
        : wb::Exception(std::move(Message)), FChanged(std::move(Changed)) {}
    const std::vector<std::string>& Changed() const { return FChanged; }

private:
    std::vector<std::string> FChanged;
};

// A form being designed: the designer host's side of a design session, without any user
// interface. Every component is marked as being designed.
//
// A change never half happens: it is made on a copy of the form (read from the form's
// canonical text), and only when it succeeded, and its result reads back as a form file, does
// the copy become the form. A refused change (a placement check's message, a bad value)
// raises wb::Exception with the message and leaves the form exactly as it was. Each change
// that alters the text is one step of undo and redo, kept as the part of the text it
// replaced, not as a copy of the form.
class TDesigner {
public:
    // Opens the form file FileName, or a new form (Form1, 640 by 480) when there is no such
    // file. Raises the reader's EFormFileError or EInOutError when the file cannot be loaded
    // (a directory, an unreadable file) or its directory cannot be written to: work that
    // cannot be saved is not begun. A file that cannot be loaded is never written over.
    explicit TDesigner(std::string FileName);
    ~TDesigner();

    const std::string& FileName() const { return FFileName; }
    wb::TForm& Form() const { return *FForm; }
    // The form in canonical form-file text, as Save writes it.
    const std::string& Text() const { return FText; }
    // Whether the form file exists: the form was opened from it or saved to it.
    bool Exists() const { return FSaved; }
    // Whether the form was changed since it was opened or last saved. A file that was not in
    // canonical form is not modified merely by being opened.
    bool Modified() const { return FText != FSavedText; }
    bool CanUndo() const { return !FUndo.empty(); }
    bool CanRedo() const { return !FRedo.empty(); }
    // Rises with every change of the form's picture.
    int64_t Revision() const { return FRevision; }
    // Rises with every change of the form's text, undo and redo included: what was worked out
    // from the form at one version (a page the browser measured) holds while it is current.
    int64_t Version() const { return FVersion; }
    // The components that a change (undo and redo included) touched or removed after Version:
    // what a page that last heard of the form at Version has not seen. Each component keeps
    // the version it last changed at, so this costs a look at every name the form has had.
    std::vector<std::string> ChangedSince(int64_t Version) const;

    // While it lives, changes are taken as made on a view of the form at version Base (the
    // version a page last heard of): one that touches or removes a component changed after
    // Base is refused with EStaleChange, and the form, undo and redo stay as they were. A
    // change to other components goes through. Undo and redo are changes like any other: a
    // page that has not seen the last step cannot take it back.
    class TBasedOn {
    public:
        TBasedOn(TDesigner& Designer, std::optional<int64_t> Base);
        ~TBasedOn();
        TBasedOn(const TBasedOn&) = delete;
        TBasedOn& operator=(const TBasedOn&) = delete;

    private:
        TDesigner& FDesigner;
    };

    // Drops a new component of the palette class ClassName into the container ParentName
    // (the form's name for the form) at Left, Top in the container; a non-visual component
    // lands on the form at the same spot. The component is named after its class (TWbText:
    // WbText1, WbText2, ...).
    TChange Create(const std::string& ClassName, const std::string& ParentName, int32_t Left,
                   int32_t Top);
    // Moves and sizes a component through its SetBounds (a non-visual component: its place).
    TChange SetBounds(const std::string& Name, int32_t Left, int32_t Top, int32_t Width,
                      int32_t Height);
    // The same for several components, in the order given, as one step.
    TChange SetBounds(const std::vector<TBounds>& Bounds);
    // Moves by Dx, Dy and sizes by Dw, Dh every named component, from where each one is now,
    // as one step. Each press of an arrow key is such a change, so none is lost to a position
    // the page had not heard of yet.
    TChange Nudge(const std::vector<std::string>& Names, int32_t Dx, int32_t Dy, int32_t Dw,
                  int32_t Dh);
    // Puts a control into the container ParentName at Left, Top there; the container's
    // placement check may refuse it.
    TChange Reparent(const std::string& Name, const std::string& ParentName, int32_t Left,
                     int32_t Top);
    // Moves a component among its siblings: the child order decides which of two overlapping
    // controls the page shows.
    TChange Reorder(const std::string& Name, TOrder Where);
    // Sets a published property; Path may be dotted (Font.Size), and "Name" renames.
    TChange SetProperty(const std::string& Name, const std::string& Path,
                        const TPropertyValue& Value);
    // Deletes components and every control inside them, as one step. The form cannot be
    // deleted.
    TChange Delete(const std::string& Name);
    TChange Delete(const std::vector<std::string>& Names);
    // The named components with everything inside them, as form-file text: what Paste takes.
    std::string Copy(const std::vector<std::string>& Names) const;
    // Puts the components of Fragment (Copy's text) into the container ParentName, moved by
    // Dx, Dy, each under a new name of its class's kind (WbText2, ...). The container's
    // placement checks apply.
    TChange Paste(const std::string& Fragment, const std::string& ParentName, int32_t Dx,
                  int32_t Dy);
    // A change made by the designer's own tools: Edit gets the copy of the form to change and
    // returns the name of the component it touched, and raises wb::Exception to refuse. One
    // step of undo like any other change; with Amend it joins the last step instead, so that a
    // change made in rounds (fitting until the browser agrees) is taken back at once.
    TChange Change(const std::function<std::string(wb::TForm& Form)>& Edit, bool Amend = false);
    // Takes back the last change, or makes again the last one taken back; raises when there is
    // none. A new change forgets what could be made again.
    TChange Undo();
    TChange Redo();

    // Writes the canonical text to the file (ReplaceFile: the old file stays until the new one
    // is stored). Raises EChangedOnDisk when the file is not what the designer read or wrote
    // last, unless Overwrite; EInOutError naming the file when it cannot be written.
    void Save(bool Overwrite = false);

    // The changes an interrupted designer left (FileName.unsaved) when this one started, until
    // they are recovered or discarded; empty when there are none.
    const std::string& Recovery() const { return FRecovery; }
    // Takes the form of the recovery file as a change (one step: undo brings the file's form
    // back).
    TChange Recover();
    // Deletes the recovery file.
    void DiscardRecovery();
    // Where unsaved changes are kept when the designer ends: FileName.unsaved, unless that
    // holds changes that were never offered: then the first free FileName.unsaved-N.
    std::string RescueFile() const;

    // The first page of the form in file order, or nullptr.
    wb::TWbPage* FirstPage() const;

private:
    // A step of undo or redo: the text at At that the step puts back, and the length of the
    // text it replaces there.
    struct TStep {
        size_t At = 0;
        size_t Length = 0;
        std::string Text;
    };

    // What a change does with the steps of undo and redo.
    enum class TStepKind {
        Change,  // a new step of undo; what could be made again is forgotten
        Amend,   // joins the last step of undo; the same
        Undo,    // the step taken back becomes a step of redo
        Redo,    // the step made again becomes a step of undo
    };

    template <class Edit>
    TChange Apply(const Edit& edit, bool Amend = false);
    TChange ApplyText(const std::string& Text, TStepKind Kind);
    TChange Commit(std::string Text, std::unique_ptr<wb::TForm> Form, TChange Result,
                   TStepKind Kind);
    void RefuseStale(const TTextDiff& Diff) const;
    void Record(std::vector<TStep>& Steps, const std::string& Text, bool Amend);
    std::unique_ptr<wb::TForm> Read(const std::string& text) const;
    TChange Step(std::vector<TStep>& From, TStepKind Kind);

    std::string FFileName;
    std::unique_ptr<wb::TForm> FForm;
    std::string FText;
    std::vector<TTextObject> FObjects;
    std::string FSavedText;
    // The file as the designer last read or wrote it; nothing when there was no file.
    std::optional<std::string> FDiskText;
    bool FSaved = false;
    std::string FRecovery;
    std::vector<TStep> FUndo;
    std::vector<TStep> FRedo;
    int64_t FRevision = 1;
    int64_t FVersion = 1;
    // The version at which each component (by name) last changed or went.
    std::map<std::string, int64_t> FChangedAt;
    std::optional<int64_t> FBase;
};

// The component of that name in Form (without regard to case), or the form itself; raises
// wb::Exception "no component named 'X'".
wb::TComponent& FindDesigned(const wb::TForm& Form, const std::string& Name);

}  // namespace wbforms_designer
