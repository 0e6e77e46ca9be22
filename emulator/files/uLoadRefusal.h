// Why the loader refused a file, as a reason from the catalogue of texts: the
// loader itself only answers yes or no, so the file is looked at again.
#pragma once

#include <string>
#include <vector>

#include "texts/uTextCatalogue.h"

// The reason (a Reason... text, with its arguments) for a file that
// LoadFromFile refused.
Message LoadRefusalReason(const std::string& path);

// "Cannot load PATH: reason." in the user's language (UTF-8).
std::string LoadRefusalText(const std::string& path);

// Why the file (or files) named on the command line were not opened: the
// refusal of the one file, or that only one file is opened at a time. In the
// original texts, "Ошибка открытия файла:" and the one file's name.
std::string CommandLineRefusalText(const std::vector<std::string>& files);
