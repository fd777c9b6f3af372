/*
 * Turns the errno value of a failed open into a message, looking up the device's owning group only
 * for permission errors.
 */
#include "platform/device_open_error.h"

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace crv::platform {

std::string device_open_failure(const std::string& path, int err) {
  switch (err) {
    case EACCES:
    case EPERM: {
      // Serial and parallel devices belong to a group whose members may use them.
      struct stat st {};
      group g{};
      group* found = nullptr;
      char names[1024];
      // Group 0 is skipped so the message never suggests joining it; a failed stat or lookup
      // leaves found null, giving the plain message below.
      if (stat(path.c_str(), &st) == 0 && st.st_gid != 0)
        getgrgid_r(st.st_gid, &g, names, sizeof names, &found);
      // gr_name points into names, so its text is copied before that buffer goes.
      if (found != nullptr)
        return std::string("Permission denied: add your user to the ") + found->gr_name +
               " group";
      return "Permission denied";
    }
    case EBUSY:
      return "in use by another program";
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "no such device " + path;
    default:
      return path + ": " + std::strerror(err);
  }
}

}  // namespace crv::platform
