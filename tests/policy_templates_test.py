#!/usr/bin/env python3
"""The Group Policy templates in policy/: well-formed, and whole.

Every string and presentation the .admx names is in the en-US .adml; every
presentation shows only elements of its own policy, and every element of a
policy that has one is shown; every category and support entry named is
defined; every setting writes under Software\\Policies\\Holdrim2 for the
computer and the user alike, and a switch writes 1 when enabled and 0 when
disabled, as the program reads it. (Which names the program reads is checked
against the .admx by the logic's unit test, policy_test.cpp.)

  python3 tests/policy_templates_test.py [SOURCE_ROOT]
"""

import re
import sys
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

ROOT = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parents[1])
NS = {"p": "http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions"}
REF = re.compile(r"^\$\((string|presentation)\.([^)]+)\)$")


def refs(root, kind):
    found = set()
    for element in root.iter():
        for value in element.attrib.values():
            m = REF.match(value)
            if m and m.group(1) == kind:
                found.add(m.group(2))
    return found


class Templates(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.admx = ET.parse(ROOT / "policy" / "Holdrim2.admx").getroot()
        cls.adml = ET.parse(ROOT / "policy" / "en-US" / "Holdrim2.adml").getroot()
        cls.strings = {s.get("id"): s.text or "" for s in cls.adml.iterfind(".//p:string", NS)}
        cls.presentations = {p.get("id"): p for p in cls.adml.iterfind(".//p:presentation", NS)}
        cls.policies = list(cls.admx.iterfind(".//p:policies/p:policy", NS))

    def test_every_string_and_presentation_named_is_there(self):
        self.assertTrue(self.policies)
        for kind, defined in (("string", self.strings), ("presentation", self.presentations)):
            missing = refs(self.admx, kind) - set(defined)
            self.assertFalse(missing, f"{kind}s missing from the .adml")
        for policy in self.policies:
            self.assertTrue(self.strings[policy.get("explainText")[9:-1]].strip(),
                            policy.get("name"))

    def test_categories_and_support_named_are_defined(self):
        categories = {c.get("name") for c in self.admx.iterfind(".//p:category", NS)}
        supported = {d.get("name") for d in self.admx.iterfind(".//p:supportedOn/p:definitions/"
                                                               "p:definition", NS)}
        for parent in self.admx.iterfind(".//p:parentCategory", NS):
            self.assertIn(parent.get("ref"), categories)
        for policy in self.policies:
            self.assertIn(policy.find("p:supportedOn", NS).get("ref"), supported)

    def test_presentations_show_the_elements_of_their_policy(self):
        for policy in self.policies:
            elements = {e.get("id") for e in policy.iterfind("p:elements/*", NS)}
            if not elements:
                self.assertIsNone(policy.get("presentation"), policy.get("name"))
                continue
            shown = self.presentations[REF.match(policy.get("presentation")).group(2)]
            self.assertEqual({c.get("refId") for c in shown}, elements, policy.get("name"))

    def test_every_setting_for_computer_and_user_under_the_programs_key(self):
        value_names = []
        for policy in self.policies:
            name = policy.get("name")
            self.assertEqual(policy.get("class"), "Both", name)
            self.assertEqual(policy.get("key"), r"Software\Policies\Holdrim2", name)
            for element in policy.iterfind("p:elements/*", NS):
                self.assertIsNone(element.get("key"), name)
                value_names.append(element.get("valueName"))
            if policy.get("valueName"):
                value_names.append(policy.get("valueName"))
                self.assertEqual(policy.find("p:enabledValue/p:decimal", NS).get("value"), "1")
                self.assertEqual(policy.find("p:disabledValue/p:decimal", NS).get("value"), "0")
        self.assertEqual(len(value_names), len(set(value_names)), "a value written twice")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
