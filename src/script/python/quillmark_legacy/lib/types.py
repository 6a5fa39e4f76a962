"""The old `types` module. StringType is str: a script's 8-bit strings are str values of latin-1
text; UnicodeType is the legacy unicode type, a subclass of str."""

import types as _types

from ..strings import unicode as _unicode

__all__ = [
    "NoneType", "TypeType", "ObjectType", "IntType", "LongType", "FloatType", "BooleanType",
    "ComplexType", "StringType", "UnicodeType", "StringTypes", "BufferType", "TupleType", "ListType",
    "DictType", "DictionaryType", "FunctionType", "LambdaType", "CodeType", "GeneratorType",
    "ClassType", "InstanceType", "MethodType", "UnboundMethodType", "BuiltinFunctionType",
    "BuiltinMethodType", "ModuleType", "FileType", "XRangeType", "SliceType", "EllipsisType",
    "TracebackType", "FrameType", "DictProxyType", "NotImplementedType", "GetSetDescriptorType",
    "MemberDescriptorType",
]


NoneType = type(None)
TypeType = type
ObjectType = object
IntType = int
LongType = int
FloatType = float
BooleanType = bool
ComplexType = complex
StringType = str
UnicodeType = _unicode
StringTypes = (str, _unicode)
BufferType = memoryview
TupleType = tuple
ListType = list
DictType = DictionaryType = dict
FunctionType = LambdaType = UnboundMethodType = _types.FunctionType
CodeType = _types.CodeType
GeneratorType = _types.GeneratorType
# Every class is a new-style class now: classes are types and instances are objects.
ClassType = type
InstanceType = object
MethodType = _types.MethodType
BuiltinFunctionType = BuiltinMethodType = _types.BuiltinFunctionType
ModuleType = _types.ModuleType
XRangeType = range
SliceType = slice
EllipsisType = _types.EllipsisType
TracebackType = _types.TracebackType
FrameType = _types.FrameType
DictProxyType = _types.MappingProxyType
NotImplementedType = _types.NotImplementedType
GetSetDescriptorType = _types.GetSetDescriptorType
MemberDescriptorType = _types.MemberDescriptorType

from ..runtime import file as FileType  # noqa: E402  (the old file type: any open file)

del _types
