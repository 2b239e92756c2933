/*
 * Names the three mouse buttons as a scoped type, without implicit conversion to int.
 */
#pragma once

enum class MouseButton { Left, Middle, Right };
