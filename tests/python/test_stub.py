"""The type stubs name what the module has, and everything it has carries
a docstring."""

import ast
import inspect

import fsa
from conftest import SOURCE


def stub_names():
    tree = ast.parse((SOURCE / "src" / "python" / "fsa.pyi").read_text())
    names = {}
    for node in tree.body:
        if isinstance(node, ast.ClassDef):
            members = set()
            for item in node.body:
                if isinstance(item, (ast.FunctionDef, ast.AnnAssign)):
                    members.add(item.name if isinstance(item, ast.FunctionDef) else item.target.id)
            for base in node.bases:
                if isinstance(base, ast.Name) and base.id in names:
                    members |= names[base.id]
            names[node.name] = members
        elif isinstance(node, ast.FunctionDef):
            names[node.name] = None
    return names


def public(obj):
    return {n for n in dir(obj) if not n.startswith("__")
            and not (n.startswith("_") and not n.startswith("_repr_"))}


def test_the_stubs_name_every_class_function_and_member():
    stubs = stub_names()
    for name in public(fsa):
        value = getattr(fsa, name)
        if name == "__version__" or not (inspect.isclass(value) or callable(value)):
            continue
        assert name in stubs, name
        if inspect.isclass(value) and not issubclass(value, Exception):
            own = {n for n in public(value) if n != "count" and n != "remove"}
            missing = own - stubs[name]
            assert not missing, (name, missing)


def test_every_class_function_and_member_has_a_docstring():
    for name in public(fsa):
        value = getattr(fsa, name)
        if not (inspect.isclass(value) or callable(value)):
            continue
        assert (value.__doc__ or "").strip(), name
        if inspect.isclass(value) and not issubclass(value, Exception):
            for member in public(value):
                attribute = inspect.getattr_static(value, member)
                assert (getattr(attribute, "__doc__", None) or "").strip(), (name, member)
