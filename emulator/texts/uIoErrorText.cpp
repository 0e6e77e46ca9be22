/*
 * Turns error numbers of file operations into text in the current language, and builds two
 * refusals as IoError with an error number of their own, EINVAL or EFBIG.
 */
#include "uIoErrorText.h"

#include <cstring>

#include "uTextCatalogue.h"

std::string IoErrorText(int error) {
  switch (error) {
    case ENOENT: return Text(TextId::SysNoSuchFile);
    case ENOTDIR: return Text(TextId::SysNotFolder);
    case EACCES: return Text(TextId::SysPermission);
    case EPERM: return Text(TextId::SysNotPermitted);
    case EISDIR: return Text(TextId::SysIsFolder);
    case ENOSPC: return Text(TextId::SysNoSpace);
    case EDQUOT: return Text(TextId::SysQuota);
    case EROFS: return Text(TextId::SysReadOnly);
    case ELOOP: return Text(TextId::SysLinkLoop);
    case EEXIST: return Text(TextId::SysExists);
    case ENAMETOOLONG: return Text(TextId::SysNameTooLong);
    // This wording follows the process locale, not TextLanguage(); returning a std::string copies
    // it before a later strerror call can overwrite it.
    default: return std::strerror(error);
  }
}

IoError NotRegularFileError(const std::string& path) {
  return IoError(path, Text(TextId::SysNotRegular), EINVAL);
}

IoError FileTooLargeError(const std::string& path, size_t limit) {
  return IoError(path, Text(TextId::SysFileTooLarge, {std::to_string(limit)}), EFBIG);
}
