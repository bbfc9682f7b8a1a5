// Path helpers with "/" as the separator.
#pragma once

#include <string>
#include <string_view>

namespace os {

// The extension of the last path component: from its last "." to the end,
// empty when that component has no ".".
std::string_view FindExtension(std::string_view path);

// Appends the extension only when the path has none.
std::string AddExtension(std::string_view path, std::string_view extension);

// True when the path does not start at the root folder.
bool IsRelativePath(std::string_view path);

// True when the path is a bare file name without any folder part.
bool IsFileSpec(std::string_view path);

// Joins a folder and a path and resolves "." and ".." parts lexically. An
// absolute second part is taken alone; an empty folder leaves it relative.
std::string CombinePath(std::string_view folder, std::string_view path);

// The process's current folder, empty when it cannot be read.
std::string CurrentDirectory();

// True when a file or folder exists at the path.
bool PathExists(const std::string& path);

}  // namespace os
