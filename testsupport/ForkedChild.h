#pragma once
// Test bodies that need the system to look otherwise than it does to the
// test: run in a forked child on small file systems of their own, or
// without the privileges of root. The body runs plain code (no windows, no
// test assertions, which a child cannot report) and returns a small number;
// the test asserts on that number and on the files the child left.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <vector>

namespace testsupport {

// A child that could not be set up as asked; bodies return less.
inline constexpr int kChildNotSetUp = 125;

// Runs `body` in a forked child; its result, or -1 when the child did not end normally.
int runInChild(const std::function<int()>& body);

// Runs `body` in a child where each folder is a file system of `bytes`
// bytes of its own (a tmpfs in the child's own mount namespace, so nothing
// outside the child sees it; a user namespace makes it work without root).
// Whatever the body leaves on a small disk is in its folder afterwards.
int onSmallDisks(const std::vector<std::filesystem::path>& folders, std::uint64_t bytes,
                 const std::function<int()>& body);

// Runs `body` in a child as user nobody where each folder is a real disk:
// a file system of `type` ("ext2", "ext4") made by mke2fs on an image of
// `bytes` bytes beside the folder, mounted on it through a loop device in
// the child's own mount namespace, its root owned by nobody. It needs root,
// mke2fs and loop devices; a child that lacks one says which on standard
// error and returns kChildNotSetUp. As with onSmallDisks, what the body
// leaves on a disk is in its folder afterwards.
int onLoopDisks(const std::vector<std::filesystem::path>& folders, std::uint64_t bytes, const char* type,
                const std::function<int()>& body);

// Runs `body` in a child as a user other than root (nobody, when the test
// runs as root): permissions hold for it. The files it must reach have to
// be open to that user.
int asOrdinaryUser(const std::function<int()>& body);

}  // namespace testsupport
