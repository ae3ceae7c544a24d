#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <string>

#include "wbforms/formfile/FormFile.h"
#include "wbforms/formfile/FormRecipe.h"

namespace wb {

// The form files of a long-running program (a FastCGI application), read once and made anew
// for every request:
//
//     TWbFormCache forms({.IgnoreEvents = true});   // lives as long as the process
//     ...
//     const TFormFile file = forms.Load("order.dfm");  // in the request handler
//
// Every Load gives a form of its own, with new components, as a new reading of the file would:
// what one request sets on its form (a refill, a text, an action) is never seen by the next.
// The file is read again when it changed on disk since it was read (its modification time,
// size, inode or device differ), so a form edited on a running server is served as it now is.
class TWbFormCache {
public:
    explicit TWbFormCache(TFormReadOptions Options = {});

    // A new form of the file FileName. Raises what TFormFile::Load raises; a file that cannot
    // be read or has a fault is read again on the next Load.
    TFormFile Load(const std::string& FileName);
    // The reading of FileName that Load makes forms of now: a number that is new each time the
    // file is read again, so that what a program made of one reading (a rendered answer) can
    // be told from what the next would make. Reads the file when Load would, and raises what
    // Load raises.
    uint64_t Reading(const std::string& FileName);

private:
    struct TStamp {
        dev_t Device = 0;
        ino_t Inode = 0;
        off_t Size = 0;
        timespec Modified{};
    };
    struct TEntry {
        TStamp Stamp;
        TFormRecipe Recipe;
        uint64_t Reading = 0;
    };

    // The entry of FileName as the file now stands, read anew when it changed, the form that
    // reading made then put in Read; nullptr when the file cannot be looked at, so that reading
    // it gives the reading's own message.
    TEntry* Current(const std::string& FileName, std::optional<TFormFile>* Read = nullptr);
    static bool SameStamp(const TStamp& A, const TStamp& B);

    TFormReadOptions FOptions;
    std::map<std::string, TEntry> FEntries;
    uint64_t FReadings = 0;
};

}  // namespace wb
