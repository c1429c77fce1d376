#!/usr/bin/env python3
"""Reads the resources back from a built .exe and compares them with what the program must
carry: icon group 32512 made of the seven PNG images of icons/icon.ico, the version block,
and the manifest with only the Common-Controls dependency, all in English (United States).

Usage: ressourcen_test.py PROGRAM.exe ICON.ico
"""
import struct
import sys
import unittest
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
EN_US = 0x0409


class PeResources:
    """The resource tree of a PE file: {type: {name: {language: bytes}}}."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        sections = struct.unpack_from("<H", data, pe + 6)[0]
        optional_size = struct.unpack_from("<H", data, pe + 20)[0]
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (112 if magic == 0x20B else 96)
        self.rva, _ = struct.unpack_from("<II", data, directories + 2 * 8)
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            _, vsize, vaddr, rsize, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((vaddr, max(vsize, rsize), raw))
        self.base = self.offset(self.rva)
        self.tree = self.directory(0, depth=0)

    def offset(self, rva):
        for vaddr, size, raw in self.sections:
            if vaddr <= rva < vaddr + size:
                return raw + rva - vaddr
        raise ValueError(f"RVA {rva:#x} outside every section")

    def name(self, entry_name):
        if entry_name & 0x80000000:
            at = self.base + (entry_name & 0x7FFFFFFF)
            length = struct.unpack_from("<H", self.data, at)[0]
            return self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
        return entry_name

    def directory(self, at, depth):
        named, numbered = struct.unpack_from("<HH", self.data, self.base + at + 12)
        result = {}
        for i in range(named + numbered):
            name, target = struct.unpack_from("<II", self.data, self.base + at + 16 + 8 * i)
            if target & 0x80000000:
                result[self.name(name)] = self.directory(target & 0x7FFFFFFF, depth + 1)
            else:
                rva, size = struct.unpack_from("<II", self.data, self.base + target)
                start = self.offset(rva)
                result[self.name(name)] = self.data[start:start + size]
        return result


def version_node(data, at):
    """One node of a VS_VERSIONINFO tree: (key, value bytes, children, value type, end)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, at)
    end = at + length
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = (key_end + 2 + 3) & ~3
    value_bytes = value_length * 2 if value_type == 1 else value_length
    value = data[value_at:value_at + value_bytes]
    children = []
    child = (value_at + value_bytes + 3) & ~3
    while child < end:
        node = version_node(data, child)
        children.append(node)
        child = (node[4] + 3) & ~3
    return key, value, children, value_type, end


def read_ico(path):
    with open(path, "rb") as f:
        data = f.read()
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    assert kind == 1
    images = []
    for i in range(count):
        w, h, colours, _, planes, bpp, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        images.append(((w or 256), (h or 256), colours, planes, bpp, data[offset:offset + size]))
    return images


class Ressourcen(unittest.TestCase):
    program = None
    icon = None

    @classmethod
    def setUpClass(cls):
        with open(cls.program, "rb") as f:
            cls.res = PeResources(f.read()).tree

    def only_language(self, entries):
        self.assertEqual(list(entries), [EN_US], "resource language")
        return entries[EN_US]

    def test_icon_group_holds_the_seven_png_images_of_the_ico(self):
        self.assertEqual(list(self.res[RT_GROUP_ICON]), [32512])
        group = self.only_language(self.res[RT_GROUP_ICON][32512])
        reserved, kind, count = struct.unpack_from("<HHH", group, 0)
        self.assertEqual((reserved, kind), (0, 1))
        expected = read_ico(self.icon)
        self.assertEqual(count, 7)
        sizes = []
        for i, (w, h, colours, planes, bpp, image) in enumerate(expected):
            gw, gh, gcolours, _, gplanes, gbpp, gsize, gid = struct.unpack_from(
                "<BBBBHHIH", group, 6 + 14 * i)
            self.assertEqual(((gw or 256), (gh or 256), gcolours, gplanes, gbpp, gsize),
                             (w, h, colours, planes, bpp, len(image)))
            stored = self.only_language(self.res[RT_ICON][gid])
            self.assertEqual(stored, image, f"image {w} px")
            self.assertTrue(stored.startswith(b"\x89PNG\r\n\x1a\n"), f"image {w} px is PNG")
            self.assertEqual(bpp, 32)
            sizes.append(w)
        self.assertEqual(sizes, [16, 24, 32, 48, 64, 128, 256])

    def test_version_block(self):
        self.assertEqual(list(self.res[RT_VERSION]), [1])
        data = self.only_language(self.res[RT_VERSION][1])
        key, fixed, children, _, _ = version_node(data, 0)
        self.assertEqual(key, "VS_VERSION_INFO")
        (signature, _, file_ms, file_ls, product_ms, product_ls, _, flags, os_, file_type,
         subtype, _, _) = struct.unpack("<13I", fixed)
        self.assertEqual(signature, 0xFEEF04BD)
        self.assertEqual((file_ms, file_ls), (0x00000001, 0x00000000))  # 0.1.0.0
        self.assertEqual((product_ms, product_ls), (0x00000001, 0x00000000))
        self.assertEqual(flags, 0)
        self.assertEqual(os_, 0x00040004)  # VOS_NT_WINDOWS32
        self.assertEqual((file_type, subtype), (1, 0))  # VFT_APP
        blocks = {child[0]: child for child in children}
        self.assertEqual(set(blocks), {"StringFileInfo", "VarFileInfo"})
        tables = blocks["StringFileInfo"][2]
        self.assertEqual([t[0] for t in tables], ["000004b0"])
        strings = {node[0]: node[1].decode("utf-16-le").rstrip("\0") for node in tables[0][2]}
        self.assertEqual(strings, {
            "CompanyName": "Feldmark Studio",
            "FileDescription": "Orvane (Beta)",
            "FileVersion": "0.1.0",
            "ProductName": "Orvane (Beta)",
            "ProductVersion": "0.1.0",
        })
        translation = blocks["VarFileInfo"][2]
        self.assertEqual([(t[0], t[1]) for t in translation],
                         [("Translation", struct.pack("<HH", 0, 1200))])

    def test_manifest_is_resource_1_with_only_common_controls(self):
        self.assertEqual(list(self.res[RT_MANIFEST]), [1])
        text = self.only_language(self.res[RT_MANIFEST][1])
        root = ET.fromstring(text)
        ns = "{urn:schemas-microsoft-com:asm.v1}"
        self.assertEqual(root.tag, ns + "assembly")
        self.assertEqual([child.tag for child in root], [ns + "dependency"])
        identities = root.findall(f"{ns}dependency/{ns}dependentAssembly/{ns}assemblyIdentity")
        self.assertEqual(len(identities), 1)
        self.assertEqual(identities[0].attrib, {
            "type": "win32",
            "name": "Microsoft.Windows.Common-Controls",
            "version": "6.0.0.0",
            "processorArchitecture": "*",
            "publicKeyToken": "6595b64144ccf1df",
            "language": "*",
        })
        # No DPI awareness, execution level or supported-OS list anywhere in it.
        for word in (b"dpiAware", b"requestedExecutionLevel", b"supportedOS", b"trustInfo"):
            self.assertNotIn(word, text)

    def test_nothing_else(self):
        self.assertEqual(sorted(self.res), [RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST])


if __name__ == "__main__":
    Ressourcen.program, Ressourcen.icon = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
