#pragma once

// The interpreter's object type, declared without pulling the whole Python API into every file that
// only passes objects along. Files that touch objects include <Python.h> first.
struct _object;
using PyObject = _object;
struct _ts;
using PyThreadState = _ts;
