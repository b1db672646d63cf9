#!/usr/bin/env python3
"""Checks the card's bus contract, and a live face against it.

    contract_check.py CONTRACT.xml            the XML parses, names its seven
                                              interfaces, documents every member
    contract_check.py CONTRACT.xml --live     also: every object of the face on
                                              the session bus has the interfaces
                                              of the contract, member by member

The live check walks the face's objects with `gdbus introspect` and
compares methods (argument types and directions), signals (argument types)
and properties (type and access); argument names are not compared (they do
not travel in calls). With --require-all every interface of the contract
must be met on some object (start a call first). Exit status 0 when all
agree, 1 with the differences on standard error.
"""
import argparse
import re
import subprocess
import sys
import xml.etree.ElementTree as ET

SERVICE = "org.velmarit.Card1"
ROOT = "/org/velmarit/Card1"
PREFIX = "org.velmarit.Card1."
INTERFACES = {PREFIX + n for n in ("Modem", "Connection", "Messaging", "Sms", "Phonebook", "Voice", "Call")}
# Where each interface lives.
ROOT_INTERFACES = {PREFIX + n for n in ("Modem", "Connection", "Messaging", "Phonebook", "Voice")}
CHILD_INTERFACES = {ROOT + "/SMS/": PREFIX + "Sms", ROOT + "/Call/": PREFIX + "Call"}
STANDARD = {"org.freedesktop.DBus.Properties", "org.freedesktop.DBus.Introspectable",
            "org.freedesktop.DBus.Peer", "org.freedesktop.DBus.ObjectManager"}
SIGNATURE = re.compile(r"^(?:[ybnqiuxtdsogvh]|a(?:\{[ybnqiuxtdsogh].+\}|.+))$")


def shape(interface):
    """The comparable shape of an <interface> element."""
    methods, signals, properties = {}, {}, {}
    for m in interface.findall("method"):
        args = m.findall("arg")
        ins = [a.get("type") for a in args if a.get("direction", "in") == "in"]
        outs = [a.get("type") for a in args if a.get("direction") == "out"]
        methods[m.get("name")] = (ins, outs)
    for s in interface.findall("signal"):
        signals[s.get("name")] = [a.get("type") for a in s.findall("arg")]
    for p in interface.findall("property"):
        properties[p.get("name")] = (p.get("type"), p.get("access"))
    return {"methods": methods, "signals": signals, "properties": properties}


def check_contract(path, errors):
    parser = ET.XMLParser(target=ET.TreeBuilder(insert_comments=True))
    root = ET.parse(path, parser=parser).getroot()
    if root.get("name") != ROOT:
        errors.append(f"the root node is {root.get('name')!r}, not {ROOT}")
    shapes = {}
    for interface in root.findall("interface"):
        name = interface.get("name")
        if name not in INTERFACES:
            errors.append(f"interface {name} is not one of the contract's names")
        shapes[name] = shape(interface)
        # A comment documents the members that follow it directly (one, or
        # a group of properties such as BytesReceived and BytesSent).
        previous = None
        documented = False
        for child in interface:
            if child.tag in ("method", "signal", "property"):
                documented = previous is not None and (previous.tag is ET.Comment or
                                                       (previous.tag == child.tag and documented))
                if not documented:
                    errors.append(f"{name}.{child.get('name')} has no comment before it")
                if not re.fullmatch(r"[A-Z][A-Za-z0-9]*", child.get("name") or ""):
                    errors.append(f"{name}.{child.get('name')}: member names are CamelCase")
                for arg in child.findall("arg"):
                    if not SIGNATURE.match(arg.get("type") or ""):
                        errors.append(f"{name}.{child.get('name')}: bad type {arg.get('type')!r}")
                if child.tag == "property" and child.get("access") != "read":
                    errors.append(f"{name}.{child.get('name')}: properties are read-only")
            previous = child
    for missing in sorted(INTERFACES - shapes.keys()):
        errors.append(f"interface {missing} is missing")
    return shapes


def introspect(path):
    out = subprocess.run(["gdbus", "introspect", "--session", "--dest", SERVICE, "--object-path", path, "--xml"],
                         check=True, capture_output=True, text=True).stdout
    return ET.fromstring(out)


def compare(name, want, got, where, errors):
    for kind in ("methods", "signals", "properties"):
        for member in sorted(want[kind].keys() | got[kind].keys()):
            if member not in got[kind]:
                errors.append(f"{where}: {name}.{member} ({kind[:-1]}) is missing")
            elif member not in want[kind]:
                errors.append(f"{where}: {name}.{member} ({kind[:-1]}) is not in the contract")
            elif want[kind][member] != got[kind][member]:
                errors.append(f"{where}: {name}.{member}: contract {want[kind][member]}, face {got[kind][member]}")


def check_live(shapes, require_all, errors):
    met = set()
    pending = [ROOT]
    while pending:
        path = pending.pop()
        node = introspect(path)
        names = {i.get("name") for i in node.findall("interface")}
        ours = {n for n in names if n.startswith(PREFIX)}
        if path == ROOT:
            expected = ROOT_INTERFACES
            if "org.freedesktop.DBus.ObjectManager" not in names:
                errors.append(f"{path}: org.freedesktop.DBus.ObjectManager is missing")
        else:
            expected = {i for prefix, i in CHILD_INTERFACES.items() if path.startswith(prefix) and
                        re.fullmatch(r"[0-9]+", path[len(prefix):])}
        if ours != expected and (ours or path == ROOT):
            errors.append(f"{path}: interfaces {sorted(ours)}, the contract puts {sorted(expected)} here")
        for other in sorted(names - ours - STANDARD):
            errors.append(f"{path}: interface {other} is not in the contract")
        for interface in node.findall("interface"):
            name = interface.get("name")
            if name in shapes:
                compare(name, shapes[name], shape(interface), path, errors)
                met.add(name)
        for child in node.findall("node"):
            pending.append(path.rstrip("/") + "/" + child.get("name"))
    if require_all:
        for name in sorted(INTERFACES - met):
            errors.append(f"no object of the face has {name}")
    return met


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("contract")
    parser.add_argument("--live", action="store_true", help="compare the face on the session bus")
    parser.add_argument("--require-all", action="store_true", help="every interface must be met (with --live)")
    options = parser.parse_args()
    errors = []
    try:
        shapes = check_contract(options.contract, errors)
    except ET.ParseError as error:
        print(f"{options.contract}: {error}", file=sys.stderr)
        return 1
    if options.live and not errors:
        try:
            met = check_live(shapes, options.require_all, errors)
        except subprocess.CalledProcessError as error:
            print(f"gdbus introspect failed: {error.stderr.strip()}", file=sys.stderr)
            return 1
        if not errors:
            print("the face matches the contract: " + ", ".join(sorted(met)))
    for error in errors:
        print(error, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
