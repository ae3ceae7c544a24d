#pragma once

#include <cstdint>
#include <ctime>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "designer/FormText.h"
#include "designer/History.h"
#include "designer/PropertyEdit.h"
#include "designer/TextCoding.h"
#include "wbforms/formfile/FormReader.h"
#include "wbforms/host/Exception.h"
#include "wbforms/host/Forms.h"

namespace wb {
class TWbPage;
}

namespace wbforms_designer {

// What a change did, as the design surface needs to know it.
struct TChange {
    // The component the change made or touched (Create: the new component's name).
    std::string Component;
    // The components a paste or duplicate made, at the top of what was pasted.
    std::vector<std::string> Created;
    // The components that are new, or differ in any property, their name, their parent or
    // their place among their siblings (when the change moved them there), in the order the
    // change came to them; and the ones that are gone.
    std::vector<std::string> Touched;
    std::vector<std::string> Removed;
    // The components that asked to be repainted (their RepaintRequests rose), and the new ones.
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

// A file of changes an interrupted designer left beside the form file, and when it was written.
struct TRescueFile {
    std::string File;
    std::time_t Time = 0;
};

// The form file changed on disk since the designer opened or saved it, or another file is in
// the way of Save As: saving would lose someone's work unless the user says so.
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
// A change never half happens, and costs what it touches, not the size of the form: it is
// made on the form itself, after the state of every object it may touch was noted (their text,
// OwnText, and their place); a change that fails, or whose objects do not read back from their
// text as they are, puts those objects back as they were and raises wb::Exception with the
// message. Each change that alters the text is one step of undo and redo of the page that made
// it, kept as the states of the objects it touched before and after. Saving writes the whole
// form, and reads it back before the file is replaced.
class TDesigner {
public:
    // Opens the form file FileName, or a new form (Form1, 640 by 480) when there is no such
    // file. Raises the reader's EFormFileError or EInOutError when the file cannot be loaded
    // (a directory, an unreadable file) or its directory cannot be written to: work that
    // cannot be saved is not begun. A file that cannot be loaded is never written over.
    explicit TDesigner(std::string FileName);
    ~TDesigner();
    TDesigner(const TDesigner&) = delete;
    TDesigner& operator=(const TDesigner&) = delete;

    // Designs FileName instead, as a new designer would (the history goes); versions keep
    // rising, and a page that asks what changed since an older one is told to read the form
    // anew. The same refusals as the constructor's, and the form stays.
    void Open(const std::string& FileName);

    const std::string& FileName() const { return FFileName; }
    wb::TForm& Form() const { return *FForm; }
    // The form in canonical form-file text, as Save writes it: written now, from the whole form.
    std::string Text() const;
    // How the page's UTF-8 meets the form's texts: UTF-8 when a page of the form declares
    // Charset = 'UTF-8' (the form file is then UTF-8 too), else Latin-1.
    TTextCoding Coding() const { return TTextCoding(FEncoding == wb::TFormTextEncoding::Utf8); }
    // What reading the form file said of it (text that looks like UTF-8 on a page that does
    // not declare it), as the commands say it; empty when nothing.
    const std::string& Warning() const { return FWarning; }
    // Whether the form file exists: the form was opened from it or saved to it.
    bool Exists() const { return FSaved; }
    // Whether the form differs from what was opened or last saved. A file that was not in
    // canonical form is not modified merely by being opened, and undoing back to the saved form
    // is not modified either: a fingerprint of every object's text and place says so.
    bool Modified() const { return FPrint != FSavedPrint; }
    // Rises with every change of the form's picture.
    int64_t Revision() const { return FRevision; }
    // Rises with every change of the form's text, undo and redo included: what was worked out
    // from the form at one version (a page the browser measured) holds while it is current.
    int64_t Version() const { return FVersion; }
    // The components that a change (undo and redo included) touched or removed after Version:
    // what a page that last heard of the form at Version has not seen. Nothing when Version is
    // too old to tell (another form was opened since, or too many changes were made): the page
    // reads the whole form again.
    std::optional<std::vector<std::string>> ChangedSince(int64_t Version) const;

    // The steps of undo and redo of the page Page, and what they do ("Move WbText1").
    bool CanUndo(const std::string& Page = "") const { return FHistory.Undoable(Page) != nullptr; }
    bool CanRedo(const std::string& Page = "") const { return FHistory.Redoable(Page) != nullptr; }
    std::string UndoLabel(const std::string& Page = "") const;
    std::string RedoLabel(const std::string& Page = "") const;

    // While it lives, changes are made by the page Page on a view of the form at version Base
    // (the version the page last heard of): one that touches or removes a component changed
    // after Base is refused with EStaleChange, and the form, undo and redo stay as they were.
    // A change to other components goes through.
    class TBasedOn {
    public:
        TBasedOn(TDesigner& Designer, std::optional<int64_t> Base, std::string Page = "");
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
    // Landed, when given, may change the new component once it lies in its place (a fit for
    // the browsers), as part of the same step; before it moves any other component it calls
    // NoteAround, which makes the neighbours, the containers up to the page and theirs part of
    // the step (a cost that follows their number, so only a fit that grows a box pays it).
    using TLanded = std::function<void(wb::TControl& Made, const std::function<void()>& NoteAround)>;
    TChange Create(const std::string& ClassName, const std::string& ParentName, int32_t Left,
                   int32_t Top, const TLanded& Landed = {});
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
    // Sets a published property of every named component, as one step; Path may be dotted
    // (Font.Size), and "Name" renames (one component). A size a control cannot show (Width or
    // Height changed to less than 1 or more than kLargestSide) is refused, naming the property.
    TChange SetProperty(const std::string& Name, const std::string& Path,
                        const TPropertyValue& Value);
    TChange SetProperty(const std::vector<std::string>& Names, const std::string& Path,
                        const TPropertyValue& Value);
    // Deletes components and every control inside them, as one step. The form cannot be
    // deleted.
    TChange Delete(const std::string& Name);
    TChange Delete(const std::vector<std::string>& Names);
    // The named components with everything inside them, as form-file text: what Paste takes.
    std::string Copy(const std::vector<std::string>& Names) const;
    // Puts the components of Fragment (Copy's text, from this designer or another) into the
    // container ParentName (the controls; anything else lands on the form), the top ones moved
    // by Dx, Dy, at most kMaxPasted objects. Each gets a new name of its class's kind (WbText2,
    // ...); with KeepNames (a cut being pasted) each keeps its name where no other component of
    // the form has it. The container's placement checks apply.
    TChange Paste(const std::string& Fragment, const std::string& ParentName, int32_t Dx,
                  int32_t Dy, bool KeepNames = false);
    // A change made by the designer's own tools, called Label on the Undo button: Edit gets
    // the form to change and returns the name of the component it touched, and raises
    // wb::Exception to refuse. Every object may change, so the change costs what the form does.
    // One step of undo like any other change; with Amend it joins the page's last step instead,
    // so that a change made in rounds (fitting until the browser agrees, a new component and its
    // fit) is taken back at once.
    TChange Change(const std::function<std::string(wb::TForm& Form)>& Edit,
                   const std::string& Label = "Change", bool Amend = false);
    // Takes back the page's last step, or makes again the last one it took back; raises when
    // there is none, and refuses a step whose components changed since it was made (by another
    // page): that step is dropped, so that the page's earlier steps can still be taken back.
    TChange Undo();
    TChange Redo();

    // Writes the canonical text to the file (ReplaceFile: the old file stays until the new one
    // is stored), once it reads back as a form. Raises EChangedOnDisk when the file is not what
    // the designer read or wrote last, unless Overwrite; EInOutError naming the file when it
    // cannot be written. Rescue files recovered into the form go: what they held is saved.
    void Save(bool Overwrite = false);
    // Saves into FileName (another file in a directory that can be written to) and designs
    // that file from then on. Raises EChangedOnDisk when the file exists, unless Overwrite.
    void SaveAs(const std::string& FileName, bool Overwrite = false);

    // Whether the form file on disk is no longer what the designer read or wrote last (another
    // designer or program saved it). Looks at the file's status, and reads it only when that
    // changed.
    bool ChangedOnDisk();
    // Takes the form of the file on disk as a change (one step: undo brings this form back);
    // the form is then the saved one.
    TChange ReloadFromDisk();

    // The files of changes interrupted designers left beside this form (FileName.unsaved,
    // FileName.unsaved-2, ...), newest first, until each is recovered or discarded.
    const std::vector<TRescueFile>& Recoveries() const { return FRecoveries; }
    // Takes the form of that rescue file as a change (one step: undo brings the form back).
    TChange Recover(const std::string& File);
    // Deletes that rescue file.
    void DiscardRecovery(const std::string& File);
    // Where unsaved changes are kept when the designer ends: the first of FileName.unsaved,
    // FileName.unsaved-2, ... that is not there, or that was recovered into this form.
    std::string RescueFile() const;

    // The first page of the form in file order, or nullptr.
    wb::TWbPage* FirstPage() const;

    // The most objects a paste takes, and the widest or tallest a control may be made.
    static constexpr size_t kMaxPasted = 20000;
    static constexpr int32_t kLargestSide = 8192;

private:
    struct TEdit;
    struct TNoted;
    struct TTarget;
    class TFingerprint;

    template <class Body>
    TChange Apply(TEdit& Edit, const Body& body, bool Amend = false);
    TChange Commit(TEdit& Edit, TChange Result, bool Amend);
    wb::TFormTextEncoding EncodingAfter(const TEdit& Edit) const;
    void PutStates(TEdit& Edit, const std::vector<TObjectStep>& Objects, bool Back);
    void PutTargets(TEdit& Edit, std::vector<TTarget>& Targets);
    void Rename(std::vector<TTarget*>& Renamed);
    void Make(TEdit& Edit, std::vector<TTarget*> Waiting);
    void Restore(TEdit& Edit);
    void RefuseStale(const std::vector<std::string>& Names) const;
    void RefuseConflict(const TStep& Step, bool Back) const;
    TChange ReplaceWhole(std::string Text, const std::string& Label);
    TChange StepWhole(const TStep& Step, bool Back);
    TChange Step(bool Back);
    void Logged(std::vector<std::string> Names);
    void Load(const std::string& FileName);
    std::unique_ptr<wb::TForm> Read(const std::string& Text) const;
    std::string TextToSave() const;
    void FindRecoveries();

    std::string FFileName;
    std::unique_ptr<wb::TForm> FForm;
    wb::TFormTextEncoding FEncoding = wb::TFormTextEncoding::Latin1;
    std::string FWarning;
    // The fingerprint of the form now, and of the form as opened or last saved.
    std::unique_ptr<TFingerprint> FPrinter;
    uint64_t FPrint = 0;
    uint64_t FSavedPrint = 0;
    // The file as the designer last read or wrote it; nothing when there was no file. And the
    // status the file had then, to see cheaply that it changed.
    std::optional<std::string> FDiskText;
    std::string FDiskStatus;
    bool FDiskChanged = false;
    bool FSaved = false;
    std::vector<TRescueFile> FRecoveries;
    std::vector<std::string> FRecovered;
    THistory FHistory;
    int64_t FRevision = 1;
    int64_t FVersion = 1;
    // The version at which each component (by upper-case name) last changed or went, and what
    // each of the latest versions changed (the oldest version it knows follows FLogFrom).
    std::unordered_map<std::string, int64_t> FChangedAt;
    std::deque<std::vector<std::string>> FLog;
    int64_t FLogFrom = 1;
    std::optional<int64_t> FBase;
    std::string FPage;
};

// The component of that name in Form (without regard to case), or the form itself; raises
// wb::Exception "no component named 'X'".
wb::TComponent& FindDesigned(const wb::TForm& Form, const std::string& Name);

}  // namespace wbforms_designer
