// Precompiled for tests, after pch.h.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
