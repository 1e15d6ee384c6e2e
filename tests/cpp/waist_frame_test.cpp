#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "corvu/corvu.h"
#include "corvu/version.h"

namespace {

// The functions report the version the build generated into corvu/version.h,
// and the text agrees with the numbers.
TEST(Frame, Versions) {
  EXPECT_EQ(corvu_c_abi_version(), 4);
  EXPECT_EQ(corvu_c_abi_version(), CORVU_C_ABI_VERSION);
  EXPECT_STREQ(corvu_version_string(), CORVU_VERSION_STRING);
  int major = -1, minor = -1, patch = -1;
  EXPECT_EQ(corvu_version(&major, &minor, &patch), CORVU_OK);
  EXPECT_EQ(major, CORVU_VERSION_MAJOR);
  EXPECT_EQ(minor, CORVU_VERSION_MINOR);
  EXPECT_EQ(patch, CORVU_VERSION_PATCH);
  EXPECT_EQ(std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch), corvu_version_string());
  minor = -1;
  EXPECT_EQ(corvu_version(nullptr, &minor, nullptr), CORVU_OK);
  EXPECT_EQ(minor, CORVU_VERSION_MINOR);
}

TEST(Frame, LastErrorSurvivesSuccessUntilCleared) {
  uint8_t id = 0;
  corvu_clear_last_error();
  EXPECT_STREQ(corvu_last_error_message(), "");
  EXPECT_EQ(corvu_card_from_string("Zs", &id), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "Invalid rank char");
  EXPECT_EQ(corvu_card_from_id(5, &id), CORVU_OK);
  EXPECT_STREQ(corvu_last_error_message(), "Invalid rank char");
  EXPECT_EQ(corvu_card_from_string("Ax", &id), CORVU_E_INVALID);
  EXPECT_STREQ(corvu_last_error_message(), "Invalid suit char");
  corvu_clear_last_error();
  EXPECT_STREQ(corvu_last_error_message(), "");
}

TEST(Frame, LastErrorIsPerThread) {
  uint8_t id = 0;
  ASSERT_EQ(corvu_card_from_string("Zs", &id), CORVU_E_INVALID);
  std::string seen_in_thread_before, seen_in_thread_after;
  std::thread other([&] {
    seen_in_thread_before = corvu_last_error_message();
    uint64_t mask = 0;
    corvu_card_to_mask(255, &mask);
    seen_in_thread_after = corvu_last_error_message();
  });
  other.join();
  EXPECT_EQ(seen_in_thread_before, "");
  EXPECT_EQ(seen_in_thread_after, "card_to_mask: invalid Card id");
  EXPECT_STREQ(corvu_last_error_message(), "Invalid rank char");
}

}  // namespace
