#!/usr/bin/env bash
# Regenerates every asset under data/fonts, data/sounds and data/music from the project's own
# tools, in a fixed order. The tools use fixed seeds and write no timestamps, so running this
# twice gives byte-identical files.
#   tools/make_assets.sh BUILD_DIR      (BUILD_DIR holds tools/glintmarsh-fontbake and friends)
set -euo pipefail
export LC_ALL=C

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
tools=$(cd "$1" && pwd)/tools
root=$(cd "$(dirname "$0")/.." && pwd)
dejavu=/usr/share/fonts/truetype/dejavu
licence=/usr/share/doc/fonts-dejavu-core/copyright

for tool in glintmarsh-fontbake glintmarsh-soundgen glintmarsh-musicgen; do
  if [ ! -x "$tools/$tool" ]; then
    echo "$tools/$tool is missing: build it first (cmake --build $1 --target $tool)" >&2
    exit 1
  fi
done
for file in "$dejavu/DejaVuSans.ttf" "$dejavu/DejaVuSans-Bold.ttf" "$licence"; do
  if [ ! -f "$file" ]; then
    echo "$file is missing: install the Debian package fonts-dejavu-core" >&2
    exit 1
  fi
done

cd "$root"
mkdir -p data/fonts data/sounds data/music
# Only what the tools make lives in these folders (besides the DejaVu licence).
rm -f data/fonts/*.png data/fonts/*.xml data/sounds/*.wav data/sounds/*.ogg data/sounds/*.xml \
      data/music/*.xm data/music/*.ogg data/music/*.xml

# bake NAME FILE FONT SIZE [STYLE...]
bake() {
  local name=$1 file=$2 font=$3 size=$4
  shift 4
  "$tools/glintmarsh-fontbake" --font "$dejavu/$font" --size "$size" --name "$name" \
    --png "data/fonts/$file.png" --xml "data/fonts/$file.xml" --file "data\\fonts\\$file.png" "$@"
}

bake font_body    body    DejaVuSans.ttf      16
bake font_small   small   DejaVuSans.ttf      12
bake font_button  button  DejaVuSans-Bold.ttf 19 --gradient FFFFFF,FFE7A8 --outline 1,3C2400
bake font_title   title   DejaVuSans-Bold.ttf 28 --gradient FFF6B0,F09A18 --outline 2,5A2600
bake font_caption caption DejaVuSans-Bold.ttf 22 --gradient FFFFFF,8FE0FF --outline 2,0B2E5C \
                                                 --shadow 1,1,70000000
cp "$licence" data/fonts/LICENSE-DejaVu.txt

"$tools/glintmarsh-soundgen" --out data/sounds
"$tools/glintmarsh-musicgen" --out data/music
