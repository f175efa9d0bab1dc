#!/usr/bin/python3
"""Validates manifests against the manifest schema with python3-jsonschema.

Usage: validate_manifests.py SCHEMA MANIFEST...

Checks the schema against its meta-schema first, then prints one line per
manifest: "valid", or "invalid: " and the first error's message.
"""

import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        schema = json.load(f)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    for path in sys.argv[2:]:
        with open(path, encoding="utf-8") as f:
            manifest = json.load(f)
        errors = sorted(validator.iter_errors(manifest), key=str)
        if errors:
            message = errors[0].message.replace("\n", " ")
            print("invalid: " + message.encode("ascii", "backslashreplace").decode())
        else:
            print("valid")


if __name__ == "__main__":
    main()
