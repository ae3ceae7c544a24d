#pragma once

#include <sys/types.h>

#include <ctime>
#include <map>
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
    };

    static bool SameStamp(const TStamp& A, const TStamp& B);

    TFormReadOptions FOptions;
    std::map<std::string, TEntry> FEntries;
};

}  // namespace wb
