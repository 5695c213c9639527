/*
 * Ejects the device behind a drive and changes volume labels. EjectDrive first tries the drive as
 * a mounted image, then finds its device in the mount table and searches a device tree for it. The
 * search goes depth first, stops at the first match and ejects that node or its nearest removable
 * ancestor. The tree normally comes from GIO, whose asynchronous eject is turned into a blocking
 * call, while labels go to udisks2 over the system bus. The tree factory and the label setter can
 * both be replaced through globals.
 */
#include "core/eject.h"
#include "core/imagedrives.h"

#include <gio/gio.h>

#include <fstream>
#include <sstream>

#include "helpers/volumes.h"

namespace {

// While null, EjectDrive uses CreateSystemDeviceTree.
DeviceTreeFactory g_factory = nullptr;

std::string Utf8(const wxString& text) { return std::string(text.utf8_str()); }

// Shared by the recursive calls of one search. The count reaches 1 at most, because a match ends
// the walk; code holds a problem number, a veto type or a request answer, depending on result.
struct Walk {
  CDeviceTree& tree;
  wxString pattern;
  bool byFriendlyName;
  FILE* out;
  int count = 0;
  int code = 0;
  int result = EJECT_DONE;
};

// The last argument is a printf format with exactly one %s, which receives the node's id. A null
// stream turns the output off.
void PrintNode(FILE* out, const char* before, const DeviceNode& node, const char* after) {
  if (!out) return;
  fputs(before, out);
  if (!node.friendlyName.empty()) fprintf(out, " '%s'", Utf8(node.friendlyName).c_str());
  fprintf(out, after, Utf8(node.id).c_str());
  fflush(out);
}

// Ejects what the matching node stands for; always ends the walk.
void EjectChosen(Walk& walk, const DeviceNode& node, const std::vector<const DeviceNode*>& path) {
  const DeviceNode* chosen = node.removable ? &node : nullptr;
  // Runs from the nearest ancestor up to the top: with two nodes in the path, index 1 is tried
  // before index 0.
  for (size_t i = path.size(); !chosen && i-- > 0;)
    if (path[i]->removable) chosen = path[i];
  if (!chosen) {
    PrintNode(walk.out, "Device", node, " [%s] not removable!\n");
    walk.result = EJECT_NOT_REMOVABLE;
    return;
  }
  // A device that reports a problem is not asked to eject; the problem number becomes the code.
  if (chosen->problem != 0) {
    walk.result = EJECT_PROBLEM;
    walk.code = chosen->problem;
    return;
  }
  PrintNode(walk.out, "Ejecting", *chosen, " [%s]...");
  int veto = 0;
  const int answer = walk.tree.RequestEject(*chosen, &veto);
  if (answer != EJECT_REQUEST_OK) {
    if (walk.out) fprintf(walk.out, "FAILED (%d,%d)\n", answer, veto);
    walk.result = answer == EJECT_REQUEST_VETOED ? EJECT_VETOED : EJECT_REQUEST_FAILED_RESULT;
    // The code is the veto type after a veto, otherwise the raw answer of the request.
    walk.code = answer == EJECT_REQUEST_VETOED ? veto : answer;
    return;
  }
  if (walk.out) fputs("ok.\n", walk.out);
  walk.result = EJECT_DONE;
}

// True when the walk has ended.
bool WalkLevel(Walk& walk, const DeviceNode* parent, std::vector<const DeviceNode*>& path) {
  // The path keeps pointers into this vector, so it must stay alive and unchanged until the calls
  // for the deeper levels have returned.
  const std::vector<DeviceNode> nodes = walk.tree.GetChildren(parent);
  for (const DeviceNode& node : nodes) {
    // An empty pattern lists the removable nodes and matches none, so the whole tree is visited.
    if (walk.pattern.empty()) {
      if (node.removable && walk.out) {
        if (!node.friendlyName.empty()) fprintf(walk.out, "'%s' ", Utf8(node.friendlyName).c_str());
        fprintf(walk.out, "'%s' [REMOVEABLE]\n", Utf8(node.id).c_str());
      }
    } else {
      // A node without a friendly name is compared by its id, even when names were asked for.
      const wxString& subject =
          walk.byFriendlyName && !node.friendlyName.empty() ? node.friendlyName : node.id;
      if (MatchDeviceText(subject, walk.pattern)) {
        ++walk.count;
        EjectChosen(walk, node, path);
        return true;
      }
    }
    path.push_back(&node);
    const bool ended = WalkLevel(walk, &node, path);
    // Taken off on both outcomes, so the path again holds only this node's ancestors.
    path.pop_back();
    if (ended) return true;
  }
  return false;
}

// The desktop's volume monitor as a device tree: its drives with their
// volumes below them, then the volumes that belong to no drive.
class GioDeviceTree : public CDeviceTree {
 public:
  // The monitor comes with a reference of its own, which the destructor gives back together with
  // the objects collected by Keep.
  GioDeviceTree() : monitor_(g_volume_monitor_get()) {}
  ~GioDeviceTree() override {
    for (GObject* object : objects_) g_object_unref(object);
    if (monitor_) g_object_unref(monitor_);
  }
  bool ok() const { return monitor_ != nullptr; }

  std::vector<DeviceNode> GetChildren(const DeviceNode* parent) override {
    std::vector<DeviceNode> nodes;
    if (!parent) {
      GList* drives = g_volume_monitor_get_connected_drives(monitor_);
      for (GList* d = drives; d; d = d->next) {
        GDrive* drive = G_DRIVE(d->data);
        char* device = g_drive_get_identifier(drive, G_DRIVE_IDENTIFIER_KIND_UNIX_DEVICE);
        char* name = g_drive_get_name(drive);
        DeviceNode node;
        node.id = wxString::FromUTF8(device ? device : "");
        node.friendlyName = wxString::FromUTF8(name ? name : "");
        // Either ability is enough; RequestEject prefers ejecting and stops the drive otherwise.
        node.removable = g_drive_can_eject(drive) || g_drive_can_stop(drive);
        // Freeing the list below drops its references, so the node's handle needs one held by the
        // tree.
        node.handle = Keep(G_OBJECT(drive));
        nodes.push_back(node);
        g_free(device);
        g_free(name);
      }
      g_list_free_full(drives, g_object_unref);
      GList* volumes = g_volume_monitor_get_volumes(monitor_);
      for (GList* v = volumes; v; v = v->next) {
        GVolume* volume = G_VOLUME(v->data);
        GDrive* drive = g_volume_get_drive(volume);
        // A volume with a drive is already reached below that drive and would otherwise appear
        // twice. The call returned a new reference, released here.
        if (drive) {
          g_object_unref(drive);
          continue;
        }
        nodes.push_back(VolumeNode(volume, g_volume_can_eject(volume)));
      }
      g_list_free_full(volumes, g_object_unref);
      return nodes;
    }
    GObject* object = static_cast<GObject*>(const_cast<void*>(parent->handle));
    // Volumes have no children, which ends the recursion below them.
    if (!object || !G_IS_DRIVE(object)) return nodes;
    GList* volumes = g_drive_get_volumes(G_DRIVE(object));
    // Marked as not removable so that a match on a volume moves up to its drive: finding
    // "/dev/sdb1" ejects "/dev/sdb".
    for (GList* v = volumes; v; v = v->next) nodes.push_back(VolumeNode(G_VOLUME(v->data), false));
    g_list_free_full(volumes, g_object_unref);
    return nodes;
  }

  int RequestEject(const DeviceNode& node, int* vetoType) override {
    GObject* object = static_cast<GObject*>(const_cast<void*>(node.handle));
    if (!object) return EJECT_REQUEST_FAILED;
    Pending pending;
    // The answer comes through a private main context, so no other event of
    // the program runs while the eject is waited for.
    GMainContext* context = g_main_context_new();
    // Must happen before the operation starts, because GIO delivers the answer to the context that
    // is the thread's default at that moment.
    g_main_context_push_thread_default(context);
    pending.cancel = g_cancellable_new();
    // After 120 seconds the operation is cancelled rather than abandoned. The loop below still
    // waits for its callback, which writes into the local Pending.
    GSource* timeout = g_timeout_source_new_seconds(120);
    g_source_set_callback(
        timeout,
        [](gpointer data) -> gboolean {
          g_cancellable_cancel(static_cast<GCancellable*>(data));
          return G_SOURCE_REMOVE;
        },
        pending.cancel, nullptr);
    g_source_attach(timeout, context);
    if (G_IS_DRIVE(object)) {
      GDrive* drive = G_DRIVE(object);
      if (g_drive_can_eject(drive))
        g_drive_eject_with_operation(drive, G_MOUNT_UNMOUNT_NONE, nullptr, pending.cancel,
                                     &Pending::DriveEjected, &pending);
      else
        g_drive_stop(drive, G_MOUNT_UNMOUNT_NONE, nullptr, pending.cancel, &Pending::DriveStopped,
                     &pending);
    } else if (G_IS_VOLUME(object)) {
      g_volume_eject_with_operation(G_VOLUME(object), G_MOUNT_UNMOUNT_NONE, nullptr, pending.cancel,
                                    &Pending::VolumeEjected, &pending);
    } else {
      // No operation was started, so no callback will come; ok stays false and the request counts
      // as failed.
      pending.done = true;
    }
    while (!pending.done) g_main_context_iteration(context, TRUE);
    // The source holds a bare pointer to the cancellable, so it is destroyed before that is
    // released.
    g_source_destroy(timeout);
    g_source_unref(timeout);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    g_object_unref(pending.cancel);
    int answer = EJECT_REQUEST_OK;
    if (!pending.ok) {
      // Only a busy device counts as a veto; other errors, including the cancelled timeout, are
      // plain failures.
      const bool busy =
          pending.error && g_error_matches(pending.error, G_IO_ERROR, G_IO_ERROR_BUSY);
      answer = busy ? EJECT_REQUEST_VETOED : EJECT_REQUEST_FAILED;
      if (busy && vetoType) *vetoType = EJECT_VETO_IN_USE;
    }
    if (pending.error) g_error_free(pending.error);
    return answer;
  }

 private:
  // Lives on the stack of RequestEject, which does not return before a callback has set done. The
  // finish calls fill in error on failure, and RequestEject frees it.
  struct Pending {
    bool done = false;
    bool ok = false;
    GError* error = nullptr;
    GCancellable* cancel = nullptr;
    static void DriveEjected(GObject* source, GAsyncResult* result, gpointer data) {
      Pending* p = static_cast<Pending*>(data);
      p->ok = g_drive_eject_with_operation_finish(G_DRIVE(source), result, &p->error);
      p->done = true;
    }
    static void DriveStopped(GObject* source, GAsyncResult* result, gpointer data) {
      Pending* p = static_cast<Pending*>(data);
      p->ok = g_drive_stop_finish(G_DRIVE(source), result, &p->error);
      p->done = true;
    }
    static void VolumeEjected(GObject* source, GAsyncResult* result, gpointer data) {
      Pending* p = static_cast<Pending*>(data);
      p->ok = g_volume_eject_with_operation_finish(G_VOLUME(source), result, &p->error);
      p->done = true;
    }
  };

  // Takes one more reference per call and stores it until the tree is destroyed, so handles are
  // valid only as long as the tree.
  const void* Keep(GObject* object) {
    objects_.push_back(G_OBJECT(g_object_ref(object)));
    return object;
  }

  // The caller decides about removable, since a volume below a drive is judged differently from
  // one without. Both strings may be null and are owned by this function.
  DeviceNode VolumeNode(GVolume* volume, bool removable) {
    char* device = g_volume_get_identifier(volume, G_VOLUME_IDENTIFIER_KIND_UNIX_DEVICE);
    char* name = g_volume_get_name(volume);
    DeviceNode node;
    node.id = wxString::FromUTF8(device ? device : "");
    node.friendlyName = wxString::FromUTF8(name ? name : "");
    node.removable = removable;
    node.handle = Keep(G_OBJECT(volume));
    g_free(device);
    g_free(name);
    return node;
  }

  GVolumeMonitor* monitor_;
  std::vector<GObject*> objects_;
};

}  // namespace

std::unique_ptr<CDeviceTree> CreateSystemDeviceTree() {
  std::unique_ptr<GioDeviceTree> tree(new GioDeviceTree);
  if (!tree->ok()) return nullptr;
  return tree;
}

void SetDeviceTreeFactory(DeviceTreeFactory factory) { g_factory = factory; }

bool MatchDeviceText(const wxString& text, const wxString& pattern) {
  const wxString t = text.Upper();
  const wxString p = pattern.Upper();
  size_t i = 0;
  for (; i < p.length(); ++i) {
    // A star matches whatever is left, including nothing, and the pattern after it is not read:
    // "/dev/sd*" fits "/dev/sdb1".
    if (p[i] == '*') return true;
    if (i >= t.length() || t[i] != p[i]) return false;
  }
  // Without a star the text must end where the pattern does, so "/dev/sdb" does not match
  // "/dev/sdb1".
  return i == t.length();
}

int EjectMatchingDevice(CDeviceTree& tree, const wxString& pattern, bool byFriendlyName, int* count,
                        int* code, FILE* output) {
  // Only the first four members are given; count, code and result start from their defaults.
  Walk walk{tree, pattern, byFriendlyName, output};
  std::vector<const DeviceNode*> path;
  WalkLevel(walk, nullptr, path);
  // Finding nothing is an error only when something was searched for; a listing with an empty
  // pattern ends as done.
  if (walk.result == EJECT_DONE && walk.count == 0 && !pattern.empty())
    walk.result = EJECT_NOT_FOUND;
  if (count) *count = walk.count;
  if (code) *code = walk.code;
  return walk.result;
}

bool GetDeviceIdForDriveFrom(const std::string& mountInfoText, const wxString& root, wxString& id) {
  id.clear();
  // Mount points are compared without trailing separators, so "/media/usb/" finds "/media/usb",
  // while "/" itself is kept.
  wxString wanted = root;
  while (wanted.length() > 1 && wanted.EndsWith("/")) wanted.RemoveLast();
  for (const MountEntry& entry : ParseMountInfo(mountInfoText)) {
    if (entry.mountPoint != wanted) continue;
    // The first entry with this mount point decides. A source outside /dev, such as a network
    // share, has no device to eject.
    if (!entry.source.StartsWith("/dev/")) return false;
    id = entry.source;
    return true;
  }
  return false;
}

bool GetDeviceIdForDrive(const wxString& root, wxString& id) {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  return GetDeviceIdForDriveFrom(text.str(), root, id);
}

bool EjectDrive(const wxString& root) {
  // An image mounted in the program is unmounted instead.
  if (UnmountImageDrive(root)) return true;
  wxString id;
  if (!GetDeviceIdForDrive(root, id)) return false;
  std::unique_ptr<CDeviceTree> tree = g_factory ? g_factory() : CreateSystemDeviceTree();
  if (!tree) return false;
  // The device path serves as the pattern and is compared with ids; without an output stream the
  // search prints nothing.
  return EjectMatchingDevice(*tree, id, false, nullptr, nullptr) == EJECT_DONE;
}

namespace {

// While null, SetVolumeLabel goes through udisks2.
VolumeLabelSetter g_labelSetter = nullptr;

// One call to udisks2; the reply, or null with the reason in *error.
GVariant* CallDisks(GDBusConnection* bus, const char* object, const char* interface,
                    const char* method, GVariant* arguments, const char* replyType,
                    wxString* error) {
  GError* failure = nullptr;
  // Blocks for up to 120000 ms. A floating arguments value is consumed by the call, so callers do
  // not release it, but they own the reply. A reply of another type than replyType comes back as
  // an error.
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.UDisks2", object, interface,
                                                method, arguments, G_VARIANT_TYPE(replyType),
                                                G_DBUS_CALL_FLAGS_NONE, 120000, nullptr, &failure);
  if (!reply && error) *error = wxString::FromUTF8(failure ? failure->message : "");
  if (failure) g_error_free(failure);
  return reply;
}

bool SetVolumeLabelWithDisks(const wxString& root, const wxString& label, wxString* error) {
  wxString device;
  if (!GetDeviceIdForDrive(root, device) || !device.StartsWith("/dev/")) {
    if (error) *error = "no device is behind " + root;
    return false;
  }
  GError* failure = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, &failure);
  if (!bus) {
    if (error) *error = wxString::FromUTF8(failure ? failure->message : "no system bus");
    if (failure) g_error_free(failure);
    return false;
  }
  // ResolveDevice expects two dictionaries, the device specification and its options; the second
  // is sent empty. Building the arguments uses up both builders.
  GVariantBuilder spec, none;
  g_variant_builder_init(&spec, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&spec, "{sv}", "path", g_variant_new_string(device.utf8_str()));
  g_variant_builder_init(&none, G_VARIANT_TYPE_VARDICT);
  GVariant* found =
      CallDisks(bus, "/org/freedesktop/UDisks2/Manager", "org.freedesktop.UDisks2.Manager",
                "ResolveDevice", g_variant_new("(a{sv}a{sv})", &spec, &none), "(ao)", error);
  bool done = false;
  if (found) {
    GVariantIter* objects = nullptr;
    g_variant_get(found, "(ao)", &objects);
    const gchar* object = nullptr;
    // The object path is borrowed from the reply, so that reply is released only after SetLabel
    // has been called. The first object is used if there are several.
    if (g_variant_iter_next(objects, "&o", &object)) {
      GVariantBuilder options;
      g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
      GVariant* reply =
          CallDisks(bus, object, "org.freedesktop.UDisks2.Filesystem", "SetLabel",
                    g_variant_new("(sa{sv})", label.utf8_str().data(), &options), "()", error);
      // SetLabel returns an empty tuple, so having a reply at all is the sign of success.
      if (reply) {
        done = true;
        g_variant_unref(reply);
      }
    } else if (error) {
      *error = "the disk service does not know " + device;
    }
    // The iterator was allocated when the reply was unpacked and needs freeing separately from it.
    g_variant_iter_free(objects);
    g_variant_unref(found);
  }
  g_object_unref(bus);
  return done;
}

}  // namespace

void SetVolumeLabelSetter(VolumeLabelSetter setter) { g_labelSetter = setter; }

bool SetVolumeLabel(const wxString& root, const wxString& label, wxString* error) {
  return (g_labelSetter ? g_labelSetter : SetVolumeLabelWithDisks)(root, label, error);
}
