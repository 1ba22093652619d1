/*
 * Builds volumes from short specs and feeds them through a fake inventory into a real model, on
 * which tests open Drives pages. A spec becomes a volume in volume(), and machineVolumes() gathers
 * a typical Linux machine from them. The fixture creates its model and lists that machine before
 * each test; a test can call show() again to change what is mounted. Pages made by page() share
 * the model and the recording services, so what one page asks for can be read from the fixture
 * afterwards.
 */
#pragma once
// Volumes written by hand for the Drives page's tests, a model that lists them from its
// fake inventory, and a page over that model with desktop services that record what
// they are asked.

#include "Drives/DrivesView.h"
#include "TestSupport/AppModelFixture.h"
#include "TestSupport/FakeDesktopServices.h"
#include "TestSupport/ViewTestScope.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace brevanto::test {

// Tests fill this with designated initializers, which must follow the order of the fields, so
// moving a field breaks callers that name it together with its neighbours. What is left out
// describes an internal, writable ext4 volume with 200 of 500 GB free.
struct VolumeSpec {
    std::string name;
    std::string path;
    VolumeRole role = VolumeRole::userVolume;
    std::string type = "ext4";
    std::int64_t total = 500'000'000'000;
    std::int64_t free = 200'000'000'000;
    bool readOnly = false;
    // Empty means unknown, which is different from false: the State column says "Not encrypted"
    // only for false.
    std::optional<bool> encrypted = std::nullopt;
    std::optional<bool> caseSensitive = true;
    std::optional<bool> internal = true;
};

inline Volume volume(const VolumeSpec& spec) {
    Volume v;
    // The id comes from the path alone, as in "mount:/media/usb". Two specs with one path get the
    // same id and would share an entry in a map keyed by it.
    v.id = "mount:" + spec.path;
    v.name = spec.name;
    v.mountPath = RawPath(spec.path);
    v.filesystemType = spec.type;
    v.capacity.totalBytes = spec.total;
    v.capacity.freeBytes = spec.free;
    v.roles = {spec.role};
    v.isReadOnly = spec.readOnly;
    v.isEncrypted = spec.encrypted;
    v.isCaseSensitive = spec.caseSensitive;
    v.isInternal = spec.internal;
    v.isRemovable = false;
    v.isLocal = true;
    return v;
}

/// "/" and a USB disk to scan; "/home", "/boot", a snap image and /proc beside them.
inline std::vector<Volume> machineVolumes() {
    return {
        volume({.name = "Debian", .path = "/", .role = VolumeRole::startupData, .encrypted = true}),
        volume({.name = "proc",
                .path = "/proc",
                .role = VolumeRole::pseudo,
                .type = "proc",
                .total = 0,
                .free = 0}),
        volume({.name = "home", .path = "/home", .role = VolumeRole::startupData, .encrypted = true}),
        volume({.name = "boot",
                .path = "/boot",
                .role = VolumeRole::systemSupport,
                .type = "vfat",
                .total = 500'000'000,
                .free = 300'000'000,
                .caseSensitive = false}),
        volume({.name = "core22",
                .path = "/snap/core22/1380",
                .role = VolumeRole::osManagedImage,
                .type = "squashfs",
                .total = 77'000'000,
                .free = 0,
                .readOnly = true}),
        volume({.name = "USB Disk 10",
                .path = "/media/ana/USB Disk 10",
                .type = "exfat",
                .total = 64'000'000'000,
                .free = 60'000'000'000,
                .caseSensitive = false,
                .internal = false}),
        volume({.name = "usb disk 9",
                .path = "/media/ana/usb disk 9",
                .type = "vfat",
                .total = 8'000'000'000,
                .free = 100'000'000,
                .caseSensitive = false,
                .internal = false}),
    };
}

class DrivesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The model has to exist before show(), which asks it to refresh.
        model = fixture.make();
        show(machineVolumes());
    }

    /// Lists `all` as the mounted volumes, through the model's own listing.
    void show(const std::vector<Volume>& all) {
        fixture.volumes->set(all);
        // ASSERT_TRUE returns from this function only, and needs it to return void. A test that
        // calls show() carries on after a failure here, though it is marked as failed.
        ASSERT_TRUE(settle(model->refreshVolumes()));
    }

    // The page works on the fixture's model by reference, so it must not outlive the test. A local
    // variable in the test body goes before the fixture's members do.
    std::unique_ptr<DrivesView> page() { return std::make_unique<DrivesView>(*model, services); }

    // Declared first, so it is in place before the model and the services are made and is undone
    // after they are gone. The reference below it needs it built already.
    ViewTestScope scope;
    DesktopScope& desktop = scope.desktop;
    AppModelFixture fixture;
    // Comes after the fixture that makes it, and so is destroyed before it.
    std::unique_ptr<AppModel> model;
    std::shared_ptr<FakeDesktopServices> services = std::make_shared<FakeDesktopServices>();
};

} // namespace brevanto::test
