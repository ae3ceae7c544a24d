/*
 * Builds the messages of list and form-file errors; a form-file error also keeps file, line,
 * column and reason apart, with line and column 0 when it has no position.
 */
#include "wbforms/host/Exception.h"

namespace wb {

EListError::EListError(int Index)
    : Exception("List index out of bounds (" + std::to_string(Index) + ")") {}

EFormFileError::EFormFileError(const std::string& FileName, int32_t Line, int32_t Column,
                       std::string Reason)
    : Exception(FileName + ":" + std::to_string(Line) + ":" + std::to_string(Column) + ": " +
                Reason),
      FFileName(FileName),
      FLine(Line),
      FColumn(Column),
      FReason(std::move(Reason)) {}

EFormFileError::EFormFileError(const std::string& FileName, std::string Reason)
    : Exception(FileName + ": " + Reason),
      FFileName(FileName),
      FLine(0),
      FColumn(0),
      FReason(std::move(Reason)) {}

}  // namespace wb
