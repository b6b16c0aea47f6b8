#!/usr/bin/env bash
# Installs what Quillora needs, builds it and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps
exec make test
