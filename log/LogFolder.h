// The log's folder of the day, below the data root.
#pragma once
#include <string>

#include "framework/Win.h"

// Today's log folder "<root>\Log\YYYYMMDD", made if missing; empty when it cannot be had.
std::string GetLogFolder(char drive);
// Today's log folder below a data root; empty for an empty root.
std::string LogFolderUnder(const std::string& root);
// The path text of a day's log folder, without touching the disk.
std::string LogFolderPath(const std::string& root, const SYSTEMTIME& day);
