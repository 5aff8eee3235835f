#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace cli_e2e {

// Builds the Debian package of this build tree with CPack into dir (which
// also takes CPack's staging files) and sets deb to the package file.
::testing::AssertionResult BuildPackage(const std::filesystem::path& dir, std::filesystem::path& deb);

// Unpacks the package's files under root, as dpkg would install them under /.
::testing::AssertionResult Unpack(const std::filesystem::path& deb, const std::filesystem::path& root);

// A field of the package's control file ("Depends", ...); empty when missing.
std::string PackageField(const std::filesystem::path& deb, const std::string& field);

}  // namespace cli_e2e
